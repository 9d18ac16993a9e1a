// Runs the host's real command table (the bridge harness executable) behind a stand-in of WebKit's
// `bridge` message handler, so data-layer tests bind and decode through the same C++ code as the app.

import { type ChildProcessByStdio, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { createInterface } from 'node:readline';
import type { Readable, Writable } from 'node:stream';
import { fileURLToPath } from 'node:url';

import type { BridgeMessage } from '../data/invoke';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');

/** The harness executable: $ZELLIVANT_HARNESS, else the one the default CMake build leaves. */
export function harnessPath(): string {
  return process.env.ZELLIVANT_HARNESS ?? path.join(repoRoot, 'build/tools/zellivant-bridge-harness');
}

/**
 * Whether the suites that need the harness should run: when it has been built, and always under CI, where
 * a missing harness must fail those suites (startHarness says why) instead of letting them skip green.
 */
export function harnessAvailable(): boolean {
  return existsSync(harnessPath()) || process.env.CI !== undefined;
}

export interface Harness {
  /** The XDG_CONFIG_HOME the harness runs with; the database is in its com.zellivant.desktop folder. */
  readonly configHome: string;
  /** Every message the page side has posted, in order. */
  readonly sent: readonly BridgeMessage[];
  /** How many "plugin:sql|load" messages were posted. */
  loadCount(): number;
  /** Removes the bridge (and the stand-in window), ends the harness and deletes its temporary directory. */
  stop(): Promise<void>;
  /** Like stop, but kills the harness with SIGKILL wherever it is: calls still waiting reject. */
  crash(): Promise<void>;
}

interface Reply {
  id: number;
  ok: boolean;
  value?: unknown;
  error?: string;
}

export interface HarnessOptions {
  /** Use this XDG_CONFIG_HOME (which may be anything, even a regular file) instead of a fresh directory. */
  configHome?: string;
  /** Extra environment for the harness process (for example the print scheduler it reaches). */
  env?: Record<string, string>;
  /** Install the bridge on this window (a DOM test's own) instead of on a stand-in window. */
  window?: Window;
}

/** Starts a harness on a fresh configuration directory and installs it as `window`'s bridge. */
export async function startHarness(options: HarnessOptions = {}): Promise<Harness> {
  if (!existsSync(harnessPath())) {
    throw new Error(`no bridge harness at ${harnessPath()}: build it (make build) or set ZELLIVANT_HARNESS`);
  }
  const scratch = await mkdtemp(path.join(tmpdir(), 'zellivant-ui-test-'));
  const configHome = options.configHome ?? path.join(scratch, 'config');
  const child: ChildProcessByStdio<Writable, Readable, null> = spawn(harnessPath(), [], {
    env: { ...process.env, ...options.env, XDG_CONFIG_HOME: configHome },
    stdio: ['pipe', 'pipe', 'inherit'],
  });

  const pending = new Map<number, { resolve: (value: unknown) => void; reject: (error: Error) => void }>();
  const sent: BridgeMessage[] = [];
  let nextId = 1;
  let exited: string | null = null;

  createInterface({ input: child.stdout }).on('line', (line) => {
    const reply = JSON.parse(line) as Reply;
    const waiter = pending.get(reply.id);
    if (waiter === undefined) return;
    pending.delete(reply.id);
    // WebKit rejects a reply-with-error as an Error carrying the text; do the same.
    // The host hands the page the result's JSON text, not an object.
    if (reply.ok) waiter.resolve(JSON.stringify(reply.value ?? null));
    else waiter.reject(new Error(reply.error ?? ''));
  });

  const exitedPromise = new Promise<void>((resolve) => {
    const finish = (why: string) => {
      exited = why;
      for (const waiter of pending.values()) waiter.reject(new Error(`bridge harness ${why}`));
      pending.clear();
      resolve();
    };
    child.on('exit', (code, signal) => finish(`exited (${signal ?? code})`));
    child.on('error', (error) => finish(`failed to start: ${error.message}`));
  });

  const postMessage = (message: BridgeMessage): Promise<unknown> => {
    sent.push(message);
    if (exited !== null) return Promise.reject(new Error(`bridge harness ${exited}`));
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      child.stdin.write(`${JSON.stringify({ id, cmd: message.cmd, args: message.args })}\n`);
    });
  };

  const webkit = { messageHandlers: { bridge: { postMessage } } };
  const target = options.window;
  if (target !== undefined) target.webkit = webkit;
  else (globalThis as { window?: unknown }).window = { webkit };

  const end = async (howToEnd: () => void) => {
    if (target !== undefined) delete target.webkit;
    else delete (globalThis as { window?: unknown }).window;
    if (exited === null) {
      howToEnd();
      const killer = setTimeout(() => child.kill('SIGKILL'), 5_000);
      await exitedPromise;
      clearTimeout(killer);
    }
    await rm(scratch, { recursive: true, force: true });
  };

  return {
    configHome,
    sent,
    loadCount: () => sent.filter((message) => message.cmd === 'plugin:sql|load').length,
    stop: () => end(() => child.stdin.end()),
    crash: () => end(() => child.kill('SIGKILL')),
  };
}
