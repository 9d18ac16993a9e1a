// A stand-in for a network receipt printer and the print queue that reaches it. The printer listens on
// 127.0.0.1 like a thermal printer's raw port (AppSocket, port 9100 on real devices): every connection
// is one job, recorded byte for byte until the print service closes it. The queue is a real one in the
// local print scheduler, created with `lpadmin` under a name of its own and removed by `remove()`.

import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { createServer, type Server } from 'node:net';

export class FakeReceiptPrinter {
  /** The bytes of each finished job, in the order the jobs ended. */
  readonly jobs: Buffer[] = [];
  private readonly server: Server;
  private waiters: (() => void)[] = [];

  private constructor(server: Server) {
    this.server = server;
  }

  static async start(): Promise<FakeReceiptPrinter> {
    const server = createServer();
    const printer = new FakeReceiptPrinter(server);
    server.on('connection', (socket) => {
      const chunks: Buffer[] = [];
      socket.on('data', (chunk: Buffer) => chunks.push(chunk));
      socket.on('end', () => {
        socket.end();
        printer.jobs.push(Buffer.concat(chunks));
        for (const wake of printer.waiters.splice(0)) wake();
      });
      socket.on('error', () => socket.destroy());
    });
    await new Promise<void>((resolve, reject) => {
      server.once('error', reject);
      server.listen(0, '127.0.0.1', resolve);
    });
    return printer;
  }

  get port(): number {
    const address = this.server.address();
    if (typeof address !== 'object' || address === null) throw new Error('the printer is not listening');
    return address.port;
  }

  /** Resolves with the `count`-th job once it has arrived, or rejects after `timeoutMs`. */
  async job(count = 1, timeoutMs = 20_000): Promise<Buffer> {
    const deadline = Date.now() + timeoutMs;
    while (this.jobs.length < count) {
      const left = deadline - Date.now();
      if (left <= 0) throw new Error(`the printer received ${this.jobs.length} job(s), expected ${count}`);
      await new Promise<void>((resolve) => {
        const timer = setTimeout(resolve, left);
        this.waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
      });
    }
    return this.jobs[count - 1] as Buffer;
  }

  close(): Promise<void> {
    return new Promise((resolve) => this.server.close(() => resolve()));
  }
}

/**
 * Whether the journeys that print should run: when the tests' private print scheduler answers (scripts/run-tests
 * starts it with scripts/start-cups and names its socket in `CUPS_SERVER`), and always under CI. Queues are
 * never added to the machine's own scheduler.
 */
export function schedulerRunning(): boolean {
  // Under CI a missing scheduler must fail the journeys that print, not skip them.
  if (process.env.CI !== undefined) return true;
  if (!process.env.CUPS_SERVER?.endsWith('/cups.sock')) return false;
  try {
    return execFileSync('lpstat', ['-r'], { encoding: 'utf8' }).includes('scheduler is running');
  } catch {
    return false;
  }
}

/** A raw queue in the local print scheduler that sends its jobs to `port` on 127.0.0.1. */
export class PrintQueue {
  readonly name: string;

  private constructor(name: string) {
    this.name = name;
  }

  /** Creates and enables the queue with `description` as its human-readable name. */
  static create(port: number, description: string): PrintQueue {
    if (!process.env.CUPS_SERVER?.endsWith('/cups.sock')) {
      throw new Error('CUPS_SERVER must name the private test scheduler (scripts/start-cups DIR)');
    }
    const name = `zellivant-e2e-${randomBytes(4).toString('hex')}`;
    execFileSync('lpadmin', ['-p', name, '-E', '-v', `socket://127.0.0.1:${port}`, '-D', description]);
    return new PrintQueue(name);
  }

  remove(): void {
    execFileSync('lpadmin', ['-x', this.name]);
  }
}
