// What the screen benchmarks share: figures and how they are printed, the app started on a generated file,
// a list screen opened and filtered, the plain window they measure the product against, keys typed through
// the X server, the processes of a window and their memory, and the moment a process started.

import { execFileSync, spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { createInterface } from 'node:readline';

import { App } from '../../e2e/support/app';
import { type FileSize, generateFile } from './data';

export function median(values: readonly number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}

/**
 * A figure over several runs. On a shared machine other work stretches single runs: the best run shows what
 * the screen costs, the median what a user would see there.
 */
export interface Timing {
  best: number;
  median: number;
}

export function timing(values: readonly number[]): Timing {
  return { best: Math.min(...values), median: median(values) };
}

/** "best / median ms (×r)", r the best against `base`'s best. */
export function timingText(value: Timing, base: Timing | undefined): string {
  const ratio = base === undefined ? '-' : (value.best / base.best).toFixed(2);
  return `${value.best.toFixed(0).padStart(4)} / ${value.median.toFixed(0).padStart(4)} ms (×${ratio})`;
}

/** "a / b = ×r", the way every figure is printed beside its baseline. */
export function ratioText(value: number, baseline: number, unit: string): string {
  return `${value.toFixed(0).padStart(5)} ${unit} vs ${baseline.toFixed(0).padStart(5)} ${unit} (×${(value / baseline).toFixed(2)})`;
}

/**
 * Runs one measurement; a benchmark reports and never fails, so a measurement that cannot be taken is
 * told as text in place of its figure.
 */
export async function attempt<T>(measure: () => Promise<T>): Promise<T | string> {
  try {
    return await measure();
  } catch (failure) {
    return `not measured: ${failure instanceof Error ? failure.message : String(failure)}`;
  }
}

export function pause(ms: number): Promise<void> {
  return new Promise((done) => setTimeout(done, ms));
}

// ---------------------------------------------------------------------------------------------------
// The app on a generated file, and its list screens

/**
 * The app started on a fresh profile with `size` generated (nothing at all without one: not even the
 * company), set up and restarted into its main screen.
 */
export async function startWithFile(size?: FileSize): Promise<App> {
  const app = await App.start();
  try {
    if (size !== undefined) await generateFile(app, size);
    await app.completeSetup();
    await app.driver.manage().setTimeouts({ script: 120_000 });
  } catch (failure) {
    await app.close();
    throw failure;
  }
  return app;
}

/** Clicks the sidebar's entry for `section`. */
export async function clickSection(app: App, section: string): Promise<void> {
  await app.driver.executeScript(
    'document.querySelector(`.nav-entry[data-section="${arguments[0]}"]`).click()',
    section,
  );
}

// Clicks a sidebar entry and answers, once an element the screen shows with its data is in the page and a
// frame has been drawn with it, the milliseconds since the click.
const OPEN_SECTION = `
  const [section, drawnSelector, done] = arguments;
  const started = performance.now();
  document.querySelector('.nav-entry[data-section="' + section + '"]').click();
  const drawn = () => document.querySelector(drawnSelector) !== null;
  const wait = () => (drawn() ? requestAnimationFrame(() => done(performance.now() - started)) : setTimeout(wait, 0));
  wait();`;

// Types into a list's filter, with `prefix` in it already (typed and settled untimed), the next character
// (`text`, the prefix included) and answers the milliseconds from the key to the frame drawn with the
// filtered rows (the table's row count changed), and to the frame drawn once they are counted (the table
// no longer busy); then clears the filter again, untimed.
const KEYSTROKE = `
  const [screen, prefix, text, done] = arguments;
  const field = document.querySelector(screen + ' input[data-field="filter"]');
  const table = () => document.querySelector(screen + ' table');
  const count = () => table().getAttribute('aria-rowcount');
  const busy = () => table().hasAttribute('aria-busy');
  const type = (typed) => { field.value = typed; field.dispatchEvent(new Event('input', { bubbles: true })); };
  const settled = (test, then) => (test() ? requestAnimationFrame(then) : setTimeout(() => settled(test, then), 0));
  const idle = count();
  const measure = () => {
    const before = count();
    const started = performance.now();
    type(text);
    settled(() => count() !== before, () => {
      const drawn = performance.now() - started;
      settled(() => !busy(), () => {
        const counted = performance.now() - started;
        type('');
        settled(() => count() === idle && !busy(), () => done([drawn, counted]));
      });
    });
  };
  if (prefix === '') measure();
  else {
    // The prefix may keep every row (its count says nothing then): its rows are given time to land.
    type(prefix);
    setTimeout(() => settled(() => !busy(), measure), 500);
  }`;

/** A keystroke the list benchmarks time: `text` typed into the filter holding `prefix`. */
interface Keystroke {
  name: string;
  prefix: string;
  text: string;
}

// The first character, and the third, which the search index can narrow; texts whose counts differ from
// the unfiltered list's and the prefix's at every size, as that change is what says the rows landed.
const KEYSTROKES: readonly Keystroke[] = [
  { name: 'one keystroke', prefix: '', text: '7' },
  { name: 'third character', prefix: '00', text: '003' },
];

/** Milliseconds from a click on `section`'s entry to `drawnSelector` drawn, timed by the page. */
export function openSection(app: App, section: string, drawnSelector: string): Promise<number> {
  return app.driver.executeAsyncScript<number>(OPEN_SECTION, section, drawnSelector);
}

export interface ListScreen {
  /** The sidebar entry's `data-section`. */
  section: string;
  /** The screen's class selector, such as `.products-screen`. */
  screen: string;
  /** What a drawn row of the list matches. */
  row: string;
}

export interface KeystrokeFigures {
  name: string;
  /** Key to the filtered rows drawn. */
  drawnMs: Timing;
  /** Key to the filtered rows drawn and counted. */
  countedMs: Timing;
}

export interface ListFigures {
  openMs: Timing;
  keystrokes: KeystrokeFigures[];
}

/**
 * `runs` times: from the dashboard, opens the list (click to its first rows drawn) and types into its
 * filter each of `KEYSTROKES` (key to the filtered rows drawn, and counted).
 */
export async function measureList(app: App, list: ListScreen, runs: number): Promise<ListFigures> {
  const opens: number[] = [];
  const keys = KEYSTROKES.map(() => ({ drawn: [] as number[], counted: [] as number[] }));
  for (let run = 0; run < runs; run++) {
    await clickSection(app, 'Dashboard');
    await pause(200);
    opens.push(await openSection(app, list.section, `${list.screen} ${list.row}`));
    for (const [index, key] of KEYSTROKES.entries()) {
      await pause(200);
      const [drawn, counted] = await app.driver.executeAsyncScript<[number, number]>(
        KEYSTROKE,
        list.screen,
        key.prefix,
        key.text,
      );
      keys[index]!.drawn.push(drawn);
      keys[index]!.counted.push(counted);
    }
  }
  return {
    openMs: timing(opens),
    keystrokes: KEYSTROKES.map((key, index) => ({
      name: key.name,
      drawnMs: timing(keys[index]!.drawn),
      countedMs: timing(keys[index]!.counted),
    })),
  };
}

/** The lines of a list benchmark: each size's figures beside the first size's. */
export function listReport(
  heading: string,
  noun: string,
  results: readonly (ListFigures & { size: number; more?: string })[],
): string {
  const base = results[0];
  const lines = results.map((row) => {
    const keys = row.keystrokes.map((key, index) => {
      const baseKey = base?.keystrokes[index];
      return (
        `\n          ${key.name.padEnd(16)} rows ${timingText(key.drawnMs, baseKey?.drawnMs)}` +
        ` | counted ${timingText(key.countedMs, baseKey?.countedMs)}`
      );
    });
    return `${String(row.size).padStart(7)} ${noun} | open ${timingText(row.openMs, base?.openMs)}${row.more ?? ''}${keys.join('')}`;
  });
  return ['', heading, ...lines, ''].join('\n');
}

// ---------------------------------------------------------------------------------------------------
// Processes and memory

function parentOf(pid: number): number | null {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return null;
  }
}

/** The processes running `binary` (an absolute path), with every process they started. */
export function processesOf(binary: string): number[] {
  const parents = new Map<number, number>();
  const roots: number[] = [];
  for (const entry of readdirSync('/proc')) {
    const pid = Number(entry);
    if (!Number.isInteger(pid)) continue;
    const parent = parentOf(pid);
    if (parent === null) continue;
    parents.set(pid, parent);
    try {
      if (readlinkSync(`/proc/${pid}/exe`) === binary) roots.push(pid);
    } catch {
      // Gone meanwhile, or not ours to read.
    }
  }
  const family = new Set(roots);
  let grown = true;
  while (grown) {
    grown = false;
    for (const [pid, parent] of parents) {
      if (!family.has(pid) && family.has(parent)) {
        family.add(pid);
        grown = true;
      }
    }
  }
  return [...family];
}

/** The summed proportional set size of `pids`, in MiB. */
export function pssMiB(pids: readonly number[]): number {
  let kib = 0;
  for (const pid of pids) {
    try {
      const match = /^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      kib += Number(match?.[1] ?? 0);
    } catch {
      // Gone meanwhile.
    }
  }
  return kib / 1024;
}

/** Processor time `pids` have used so far (user and system), in milliseconds, to the kernel's clock tick. */
export function cpuMs(pids: readonly number[]): number {
  const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
  let ticks = 0;
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks += Number(fields[11]) + Number(fields[12]);
    } catch {
      // Gone meanwhile.
    }
  }
  return (ticks * 1000) / ticksPerSecond;
}

/** When process `pid` started, in milliseconds since 1970 (to the kernel's clock tick, 10 ms). */
export function processStartedAt(pid: number): number {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const ticks = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
  const bootSeconds = Number(/^btime (\d+)$/m.exec(readFileSync('/proc/stat', 'utf8'))?.[1]);
  const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim());
  return bootSeconds * 1000 + (ticks * 1000) / ticksPerSecond;
}

// ---------------------------------------------------------------------------------------------------
// Keys through the X server

/**
 * Gives the X input focus to the top-level window of process `pid`, as a click on it would: keys typed
 * through the server then reach it. There is no window manager under the benchmarks' display.
 */
export function focusWindowOf(pid: number): void {
  const windows = execFileSync('xdotool', ['search', '--onlyvisible', '--pid', String(pid)], {
    encoding: 'utf8',
  })
    .trim()
    .split('\n')
    .filter((line) => line !== '');
  const window = windows.at(-1);
  if (window === undefined) throw new Error(`process ${pid} shows no window`);
  execFileSync('xdotool', ['windowfocus', window]);
}

/** Types `text` through the X server, `delayMs` apart, into the window that has the focus. */
export function typeThroughServer(text: string, delayMs = 8): void {
  execFileSync('xdotool', ['type', '--delay', String(delayMs), text]);
}

/**
 * Installed in a page before typing: for each key, when the event says it happened (its own time stamp),
 * when the first handler ran, and when the frame drawn after it was done (a task queued from the frame's
 * animation callback runs after the frame's rendering). All in the page's clock.
 */
export const KEY_PROBE = `
  window.__keyProbe = [];
  addEventListener('keydown', (event) => {
    const record = { stamp: event.timeStamp, handled: performance.now(), painted: NaN };
    window.__keyProbe.push(record);
    requestAnimationFrame(() => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => { record.painted = performance.now(); };
      channel.port2.postMessage(null);
    });
  }, true);`;

export interface KeyRecord {
  stamp: number;
  handled: number;
  painted: number;
}

export interface KeyLatency {
  /** Median milliseconds from a key's time stamp to its first handler. */
  handledMs: number;
  /** Median milliseconds from a key's time stamp to the frame drawn after it. */
  paintedMs: number;
  /** The slowest key, time stamp to frame. */
  worstMs: number;
  /**
   * Processor time the window's processes spent per key while the keys came in and were drawn: what a
   * key costs, which a busy machine stretches far less than it stretches latencies.
   */
  cpuPerKeyMs: number;
  keys: number;
}

/**
 * The latencies of one burst of keys. The engine turns the X server's time stamps into the page's clock
 * with an offset of its own (tens of milliseconds, either way, differing from page to page), so only the
 * differences between stamps are trusted: each key is reckoned against the burst's first, which reaches a
 * page at rest and counts with its own measured delay when that is positive, else as handled at once.
 */
export function burstLatencies(burst: readonly KeyRecord[]): { handled: number[]; painted: number[] } {
  const first = burst[0];
  if (first === undefined) return { handled: [], painted: [] };
  const firstDelay = Math.max(0, first.handled - first.stamp);
  const since = (key: KeyRecord, at: number, firstAt: number) =>
    at - firstAt - (key.stamp - first.stamp) + firstDelay;
  return {
    handled: burst.map((key) => since(key, key.handled, first.handled)),
    painted: burst.map((key) => since(key, key.painted, first.handled)),
  };
}

export function keyLatency(bursts: readonly (readonly KeyRecord[])[], cpuSpentMs: number): KeyLatency {
  const handled: number[] = [];
  const painted: number[] = [];
  for (const burst of bursts) {
    const latencies = burstLatencies(burst);
    handled.push(...latencies.handled);
    painted.push(...latencies.painted);
  }
  return {
    handledMs: median(handled),
    paintedMs: median(painted),
    worstMs: Math.max(...painted),
    cpuPerKeyMs: cpuSpentMs / handled.length,
    keys: handled.length,
  };
}

// ---------------------------------------------------------------------------------------------------
// The plain window

/** The baseline window's executable, beside the product's in the same build tree. */
export function helloBinary(): string {
  const build = process.env.ZELLIVANT_BUILD_DIR ?? 'build';
  return resolve(build, 'bench/zellivant-hello-window');
}

/** A plain window showing `body`, whose page posts lines to the benchmark. */
export class HelloWindow {
  private readonly lines: string[] = [];
  private readonly waiters: (() => void)[] = [];

  private constructor(
    readonly child: ChildProcess,
    private readonly folder: string,
  ) {
    createInterface({ input: child.stdout! }).on('line', (line) => {
      this.lines.push(line);
      for (const wake of this.waiters.splice(0)) wake();
    });
  }

  /** Starts the window on a page made of `head` (scripts, styles) and `body`. */
  static start(head: string, body: string, env: NodeJS.ProcessEnv = process.env): HelloWindow {
    const folder = mkdtempSync(join(tmpdir(), 'zellivant-hello-'));
    const page = join(folder, 'page.html');
    writeFileSync(
      page,
      `<!doctype html><html><head><meta charset="utf-8"><title>Hello</title>${head}</head><body>${body}</body></html>`,
    );
    const child = spawn(helloBinary(), [page], { env, stdio: ['ignore', 'pipe', 'inherit'] });
    return new HelloWindow(child, folder);
  }

  get pid(): number {
    return this.child.pid!;
  }

  /** The next line the page posts that starts with `prefix`, without the prefix. */
  async line(prefix: string, timeoutMs = 30_000): Promise<string> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const index = this.lines.findIndex((line) => line.startsWith(prefix));
      if (index >= 0) return this.lines.splice(index, 1)[0]!.slice(prefix.length);
      if (this.child.exitCode !== null) throw new Error('the plain window ended');
      if (Date.now() > deadline) throw new Error(`the plain window never said "${prefix}"`);
      await Promise.race([new Promise<void>((wake) => this.waiters.push(wake)), pause(100)]);
    }
  }

  close(): void {
    if (this.child.exitCode === null) this.child.kill('SIGTERM');
    rmSync(this.folder, { recursive: true, force: true });
  }
}

/** In a plain window's page: posts `text` to the benchmark. */
export const POST_TO_BENCH = `(text) => window.webkit.messageHandlers.bench.postMessage(String(text))`;
