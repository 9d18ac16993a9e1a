// Drives the real executable through WebKitWebDriver. Every app runs on a profile of its own: the XDG
// directories point into a fresh temporary directory, so the database, local storage and the desktop's
// URL handlers the app sees are the test's alone. WebKitWebDriver hands its environment to the app it
// launches, which is how the profile reaches the app.

import { execFile, execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { promisify } from 'node:util';

import { Builder, By, until, type WebDriver } from 'selenium-webdriver';

const run = promisify(execFile);

const APP_ID = 'com.zellivant.desktop';
export const APP_ORIGIN = 'zellivant://localhost';
/** The shell's root element: present once the page has mounted, whichever face it shows. */
export const SHELL = '.app';

/**
 * What the shell shows: the first-run screen, the main layout once setup has completed, or the error
 * screen of a database that cannot be opened.
 */
export type ShellFace = 'setup' | 'main' | 'database-error';

/** The executable under test: `ZELLIVANT_BINARY`, else the default build tree's. */
export function appBinary(): string {
  return resolve(process.env.ZELLIVANT_BINARY ?? 'build/host/zellivant');
}

/** A throw-away home for one app: XDG directories, the database path and the URL-handler recorder. */
export class Profile {
  readonly root: string;
  readonly configHome: string;
  readonly dataHome: string;
  readonly cacheHome: string;
  /** The desktop's documents folder of this profile, where copies of the database go by default. */
  readonly documents: string;
  readonly database: string;
  /**
   * Each URL the desktop's https/http/mailto/tel handler, or its file manager, receives is appended here,
   * one a line.
   */
  readonly openedUrls: string;
  /** Where the host keeps the cloud access token when no secret service answers (never here in tests). */
  readonly tokenFile: string;
  /** More environment for the app, such as the cloud service's address. */
  readonly extraEnv: Record<string, string> = {};

  constructor() {
    this.root = mkdtempSync(join(tmpdir(), 'zellivant-e2e-'));
    this.configHome = join(this.root, 'config');
    this.dataHome = join(this.root, 'data');
    this.cacheHome = join(this.root, 'cache');
    this.documents = join(this.root, 'documents');
    this.database = join(this.configHome, APP_ID, 'local_erp.db');
    this.openedUrls = join(this.root, 'opened-urls.txt');
    this.tokenFile = join(this.configHome, APP_ID, 'cloud-access-token');
    for (const dir of [this.configHome, this.dataHome, this.cacheHome]) mkdirSync(dir, { recursive: true });
    // The daily copy of the database goes to the documents folder: the profile's own, never the machine's.
    writeFileSync(join(this.configHome, 'user-dirs.dirs'), `XDG_DOCUMENTS_DIR="${this.documents}"\n`);
    this.installUrlRecorder();
  }

  env(): NodeJS.ProcessEnv {
    return {
      ...process.env,
      XDG_CONFIG_HOME: this.configHome,
      XDG_DATA_HOME: this.dataHome,
      XDG_CACHE_HOME: this.cacheHome,
      // A session bus of the machine running the tests could route URLs elsewhere; GIO then falls back to
      // the desktop files below.
      DBUS_SESSION_BUS_ADDRESS: 'disabled:',
      ...this.extraEnv,
    };
  }

  /** Rows of `sql` read straight from the database file with the sqlite3 command-line tool. */
  query<T = Record<string, unknown>>(sql: string): T[] {
    const out = execFileSync('sqlite3', ['-json', this.database, sql], { encoding: 'utf8' });
    return out.trim() === '' ? [] : (JSON.parse(out) as T[]);
  }

  remove(): void {
    rmSync(this.root, { recursive: true, force: true });
  }

  // The desktop's default handler for web, mail and telephone links becomes a script that records what
  // it was given, so a test sees exactly what the app handed to the desktop.
  private installUrlRecorder(): void {
    const script = join(this.root, 'record-url.sh');
    writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${this.openedUrls}'\n`);
    chmodSync(script, 0o755);
    const applications = join(this.dataHome, 'applications');
    mkdirSync(applications, { recursive: true });
    const schemes = ['https', 'http', 'mailto', 'tel'];
    const types = [...schemes.map((scheme) => `x-scheme-handler/${scheme}`), 'inode/directory'];
    writeFileSync(
      join(applications, 'recorder.desktop'),
      [
        '[Desktop Entry]',
        'Type=Application',
        'Name=URL recorder',
        `Exec=${script} %u`,
        'NoDisplay=true',
        `MimeType=${types.map((type) => `${type};`).join('')}`,
        '',
      ].join('\n'),
    );
    const mimeapps = ['[Default Applications]', ...types.map((type) => `${type}=recorder.desktop`), ''].join(
      '\n',
    );
    writeFileSync(join(applications, 'mimeapps.list'), mimeapps);
    writeFileSync(join(this.configHome, 'mimeapps.list'), mimeapps);
  }
}

export type BridgeReply = { ok: true; value: unknown } | { ok: false; error: string };

function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() =>
        typeof address === 'object' && address !== null
          ? resolvePort(address.port)
          : reject(new Error('no port')),
      );
    });
  });
}

async function waitForDriver(url: string, driver: ChildProcess, output: () => string): Promise<void> {
  const deadline = Date.now() + 20_000;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) {
      throw new Error(`WebKitWebDriver exited with ${driver.exitCode}: ${output()}`);
    }
    try {
      const status = await fetch(`${url}/status`);
      if (status.ok) return;
    } catch {
      // Not listening yet.
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`WebKitWebDriver did not answer on ${url}: ${output()}`);
}

// Drivers still running when Node exits (a crashed or interrupted run) are stopped with their apps.
const liveDriverGroups = new Set<number>();
process.once('exit', () => {
  for (const group of liveDriverGroups) killGroup(group);
});

function killGroup(group: number): void {
  try {
    process.kill(-group, 'SIGKILL');
  } catch {
    // Already gone.
  }
}

/** One WebKitWebDriver and the app it runs on one profile; `restart` keeps the profile. */
export class App {
  readonly profile: Profile;
  private driverProcess: ChildProcess | undefined;
  private driverUrl = '';
  private driverOutput = '';
  private session: WebDriver | undefined;

  private constructor(profile: Profile) {
    this.profile = profile;
  }

  /** A profile and its driver, with no app running yet (see `launch`). */
  static async prepare(profile = new Profile()): Promise<App> {
    const app = new App(profile);
    try {
      await app.startDriver();
    } catch (failure) {
      await app.close();
      throw failure;
    }
    return app;
  }

  /** A running app on `profile` (a fresh one unless given), its page loaded. */
  static async start(profile = new Profile()): Promise<App> {
    const app = await App.prepare(profile);
    try {
      await app.launch();
    } catch (failure) {
      await app.close();
      throw failure;
    }
    return app;
  }

  get driver(): WebDriver {
    if (this.session === undefined) throw new Error('the app is not running');
    return this.session;
  }

  /** Starts the app and waits until its shell has mounted. */
  async launch(): Promise<void> {
    this.session = await new Builder()
      .usingServer(this.driverUrl)
      .withCapabilities({
        browserName: 'zellivant',
        'webkitgtk:browserOptions': { binary: appBinary(), args: ['--automation'] },
      })
      .build();
    await this.waitForPage();
  }

  /** Quits the app and starts it again on the same profile, running `meanwhile` while it is not running. */
  async restart(meanwhile?: () => void): Promise<void> {
    await this.quitSession();
    meanwhile?.();
    await this.launch();
  }

  /** Waits until the page is the app's own and its shell has mounted; returns the face it shows. */
  async waitForPage(): Promise<ShellFace> {
    await this.driver.wait(until.elementLocated(By.css(SHELL)), 15_000);
    const face = await this.driver.wait(
      () =>
        this.driver.executeScript<ShellFace | null>(
          "return document.querySelector('.main-layout') ? 'main' : document.querySelector('[data-setup-state]') ? 'setup' : document.querySelector('[data-database-error]') ? 'database-error' : null",
        ),
      15_000,
    );
    return face as ShellFace;
  }

  /** Marks setup as completed (as the first-run setup does) and restarts into the main layout. */
  async completeSetup(): Promise<void> {
    await this.driver.executeScript("localStorage.setItem('zellivant:setup_completed', 'true')");
    await this.restart();
  }

  /**
   * Sends `code` and Enter as a keyboard-wedge scanner does: keys through the X server into the app's
   * window, a millisecond apart, so the page meets them the way it meets a real scanner's, at whatever pace
   * a busy machine lets it handle them. (At 8 ms apart, a loaded machine that wakes the sender late now and
   * then opens gaps over the scanner's limit that no scanner makes.)
   */
  async scan(code: string): Promise<void> {
    const { stdout } = await run('xdotool', [
      'search',
      '--sync',
      '--onlyvisible',
      '--classname',
      'zellivant',
    ]);
    const windows = stdout.trim().split('\n');
    const window = windows[windows.length - 1] ?? '';
    await run('xdotool', ['windowfocus', '--sync', window]);
    await run('xdotool', ['type', '--delay', '1', '--', code]);
    await run('xdotool', ['key', 'Return']);
  }

  /** Sends `{cmd, args}` to the host's bridge from the page, as the page's own code does. */
  async invoke(cmd: string, args: Record<string, unknown> = {}): Promise<BridgeReply> {
    return this.driver.executeAsyncScript<BridgeReply>(
      function (command: string, commandArgs: Record<string, unknown>, done: (reply: BridgeReply) => void) {
        const bridge = window.webkit?.messageHandlers?.bridge;
        if (bridge === undefined) {
          done({ ok: false, error: 'no bridge in this page' });
          return;
        }
        bridge.postMessage({ cmd: command, args: commandArgs }).then(
          (json) =>
            done({ ok: true, value: typeof json === 'string' ? (JSON.parse(json) as unknown) : json }),
          (failure: unknown) =>
            done({ ok: false, error: failure instanceof Error ? failure.message : String(failure) }),
        );
      },
      cmd,
      args,
    );
  }

  /** Quits the app, stops the driver and removes the profile; safe to call more than once. */
  async close(): Promise<void> {
    try {
      await this.quitSession();
    } finally {
      this.stopDriver();
      this.profile.remove();
    }
  }

  private async startDriver(): Promise<void> {
    const port = await freePort();
    this.driverUrl = `http://127.0.0.1:${port}`;
    // Its own process group, so that stopping it also stops an app it failed to close.
    const child = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: this.profile.env(),
      stdio: ['ignore', 'pipe', 'pipe'],
      detached: true,
    });
    this.driverProcess = child;
    if (child.pid !== undefined) liveDriverGroups.add(child.pid);
    const keep = (chunk: Buffer) => {
      this.driverOutput = (this.driverOutput + chunk.toString()).slice(-4000);
    };
    child.stdout?.on('data', keep);
    child.stderr?.on('data', keep);
    await waitForDriver(this.driverUrl, child, () => this.driverOutput);
  }

  private async quitSession(): Promise<void> {
    const session = this.session;
    this.session = undefined;
    if (session === undefined) return;
    await session.quit();
  }

  private stopDriver(): void {
    const child = this.driverProcess;
    this.driverProcess = undefined;
    if (child?.pid === undefined) return;
    liveDriverGroups.delete(child.pid);
    // The whole group: the driver may have left an app behind.
    killGroup(child.pid);
  }
}
