// The local stand-in of the cloud service, started from the build tree on a free port of this machine
// with its data in a temporary directory.

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

/** The demonstration owner's sign-in, as `--demo` prints it at start. */
export const DEMO_OWNER = { email: 'youssef.benali@atlas-distribution.ma', password: 'atlas-demo' };

export function cloudBinary(): string {
  const buildDir = process.env.ZELLIVANT_BUILD_DIR ?? 'build';
  return resolve(buildDir, 'cloud', 'zellivant-cloud');
}

export class CloudService {
  private constructor(
    readonly url: string,
    private readonly process: ChildProcess,
    private readonly dataDir: string,
  ) {}

  /** A running service; `args` are passed on (for example `--demo`, `--approve-all`). */
  static async start(args: string[] = ['--demo', '--approve-all']): Promise<CloudService> {
    const dataDir = mkdtempSync(join(tmpdir(), 'zellivant-cloud-'));
    const portFile = join(dataDir, 'port');
    const child = spawn(cloudBinary(), [...args, '--port', '0', '--data', dataDir, '--port-file', portFile], {
      stdio: ['ignore', 'ignore', 'pipe'],
    });
    let output = '';
    child.stderr?.on('data', (chunk: Buffer) => (output = (output + chunk.toString()).slice(-2000)));
    const deadline = Date.now() + 15_000;
    while (!existsSync(portFile)) {
      if (child.exitCode !== null || Date.now() > deadline) {
        child.kill('SIGKILL');
        throw new Error(`the local cloud service did not start: ${output}`);
      }
      await new Promise((r) => setTimeout(r, 50));
    }
    const port = readFileSync(portFile, 'utf8').trim();
    return new CloudService(`http://127.0.0.1:${port}`, child, dataDir);
  }

  /** Rows of a read-only query on the service's own database (its tables: `rows`, `workspaces`, …). */
  query<T = Record<string, unknown>>(sql: string): T[] {
    const out = execFileSync('sqlite3', ['-json', '-readonly', join(this.dataDir, 'cloud.db'), sql], {
      encoding: 'utf8',
    });
    return out.trim() === '' ? [] : (JSON.parse(out) as T[]);
  }

  async stop(): Promise<void> {
    if (this.process.exitCode === null) {
      const exited = new Promise((r) => this.process.once('exit', r));
      this.process.kill('SIGTERM');
      await exited;
    }
    rmSync(this.dataDir, { recursive: true, force: true });
  }
}
