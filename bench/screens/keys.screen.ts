// Key latency in the real window: 20 characters typed through the X server 8 ms apart, as a fast typist or
// a scanner sends them, into a form field, into the products filter at 10,000 rows and onto the dashboard
// with no field focused; for each key the time from its own time stamp to its first handler and to the
// frame drawn after it (medians over the rounds). Baseline: the same typing into a plain page with one
// text field in a window of the same kind, measured in the same run. Reports only; nothing here fails on
// a figure.

import { afterAll, describe, it } from 'vitest';

import { type App, appBinary } from '../../e2e/support/app';
import {
  attempt,
  cpuMs,
  focusWindowOf,
  helloBinary,
  HelloWindow,
  KEY_PROBE,
  type KeyLatency,
  keyLatency,
  type KeyRecord,
  openSection,
  pause,
  POST_TO_BENCH,
  processesOf,
  startWithFile,
  typeThroughServer,
} from './support';

const TEXT = 'article de gros 7777';
const ROUNDS = 5;
/** Bursts typed first and not counted: the first text drawn in a field loads fonts and warms the engine. */
const WARM_UP = 1;
const PRODUCTS = 10_000;

interface Row {
  target: string;
  latency: KeyLatency | string;
}

const rows: Row[] = [];

// The plain page: one field, focused; after each round of keys it posts what the probe saw and clears
// the field for the next round.
const PLAIN_PAGE_SCRIPT = `<script>
  ${KEY_PROBE}
  const post = ${POST_TO_BENCH};
  addEventListener('load', () => {
    const field = document.getElementById('field');
    field.focus();
    const settled = () => window.__keyProbe.length >= ${TEXT.length} && window.__keyProbe.every((key) => !Number.isNaN(key.painted));
    const watch = () => {
      if (settled()) {
        post('keys ' + JSON.stringify(window.__keyProbe));
        window.__keyProbe = [];
        field.value = '';
        requestAnimationFrame(() => setTimeout(() => post('ready'), 100));
      }
      setTimeout(watch, 50);
    };
    watch();
    requestAnimationFrame(() => setTimeout(() => post('ready'), 100));
  });
</script>`;

async function measurePlainPage(): Promise<KeyLatency> {
  const window = HelloWindow.start(
    PLAIN_PAGE_SCRIPT,
    '<label>Nom <input id="field" type="text" style="font: 15px sans-serif; padding: 6px; width: 320px"></label>',
  );
  try {
    const bursts: KeyRecord[][] = [];
    let cpu = 0;
    for (let round = 0; round < WARM_UP + ROUNDS; round++) {
      await window.line('ready');
      focusWindowOf(window.pid);
      const before = cpuMs(processesOf(helloBinary()));
      typeThroughServer(TEXT);
      bursts.push(JSON.parse(await window.line('keys ')) as KeyRecord[]);
      if (round >= WARM_UP) cpu += cpuMs(processesOf(helloBinary())) - before;
    }
    return keyLatency(bursts.slice(WARM_UP), cpu);
  } finally {
    window.close();
  }
}

// In the app: puts the probe in once, focuses what `focus` finds (or nothing) and empties the probe.
const PREPARE = `
  if (window.__keyProbe === undefined) { ${KEY_PROBE} }
  window.__keyProbe = [];
  const target = arguments[0] === null ? null : document.querySelector(arguments[0]);
  if (arguments[0] !== null && target === null) throw new Error('nothing to type into: ' + arguments[0]);
  if (target === null) document.activeElement?.blur(); else target.focus();`;

// Answers the probe's records once every key has been handled and drawn.
const COLLECT = `
  const done = arguments[arguments.length - 1];
  const expected = arguments[0];
  const settled = () => window.__keyProbe.length >= expected && window.__keyProbe.every((key) => !Number.isNaN(key.painted));
  const wait = () => (settled() ? done(window.__keyProbe) : setTimeout(wait, 50));
  wait();`;

// Empties the field typed into, as a user selecting all and deleting would.
const CLEAR = `
  const target = arguments[0] === null ? null : document.querySelector(arguments[0]);
  if (target !== null) { target.value = ''; target.dispatchEvent(new Event('input', { bubbles: true })); }`;

async function typeInto(app: App, appPid: number, selector: string | null): Promise<KeyLatency> {
  const bursts: KeyRecord[][] = [];
  let cpu = 0;
  for (let round = 0; round < WARM_UP + ROUNDS; round++) {
    await app.driver.executeScript(PREPARE, selector);
    await pause(300);
    focusWindowOf(appPid);
    const before = cpuMs(processesOf(appBinary()));
    typeThroughServer(TEXT);
    bursts.push(await app.driver.executeAsyncScript<KeyRecord[]>(COLLECT, TEXT.length));
    if (round >= WARM_UP) cpu += cpuMs(processesOf(appBinary())) - before;
    await app.driver.executeScript(CLEAR, selector);
    await pause(300);
  }
  return keyLatency(bursts.slice(WARM_UP), cpu);
}

describe('key latency', () => {
  afterAll(() => {
    const plain = rows.find((row) => row.target.startsWith('plain page'))?.latency;
    const baseline = typeof plain === 'string' ? undefined : plain;
    // A baseline under a millisecond is at the page clock's resolution: no ratio is told against it.
    const ratio = (value: number, base: number | undefined) =>
      base === undefined || base < 1 ? '' : ` (×${(value / base).toFixed(2)})`;
    const lines = rows.map(({ target, latency }) =>
      typeof latency === 'string'
        ? `${target.padEnd(38)} | ${latency}`
        : `${target.padEnd(38)} | to handler ${latency.handledMs.toFixed(0).padStart(4)} ms${ratio(latency.handledMs, baseline?.handledMs).padEnd(8)}` +
          ` | to frame ${latency.paintedMs.toFixed(0).padStart(4)} ms${ratio(latency.paintedMs, baseline?.paintedMs).padEnd(8)}` +
          ` | slowest ${latency.worstMs.toFixed(0).padStart(4)} ms` +
          ` | processor ${latency.cpuPerKeyMs.toFixed(1).padStart(5)} ms a key${ratio(latency.cpuPerKeyMs, baseline?.cpuPerKeyMs)}`,
    );
    console.log(
      [
        '',
        `== key latency (${ROUNDS} × ${TEXT.length} keys typed 8 ms apart through the X server; medians from each key's own time stamp;`,
        '   goal: handled within 16 ms, drawn within 33 ms, ≤ 1.5× the plain page)',
        ...lines,
        '',
      ].join('\n'),
    );
  });

  it('types into a plain page with one field', async () => {
    rows.push({ target: 'plain page, one field', latency: await attempt(measurePlainPage) });
  });

  it('types into the app', async () => {
    const failed = await attempt(() => measureApp());
    if (typeof failed === 'string') rows.push({ target: 'the app', latency: failed });
  });
});

async function measureApp(): Promise<void> {
  const app = await startWithFile({ products: PRODUCTS });
  try {
    const [appPid] = processesOf(appBinary());
    if (appPid === undefined) throw new Error('the app runs in no process');

    await openSection(app, 'Dashboard', '.dashboard[data-loaded="true"]');
    await pause(500);
    rows.push({ target: 'dashboard, no field focused', latency: await typeInto(app, appPid, null) });

    await openSection(app, 'Clients', '[data-action="add-client"]');
    await app.driver.executeScript('document.querySelector(\'[data-action="add-client"]\').click()');
    await app.driver.wait(
      () =>
        app.driver.executeScript<boolean>('return document.querySelector(\'form [name="name"]\') !== null'),
      10_000,
    );
    await pause(500);
    rows.push({
      target: 'client form, name field',
      latency: await typeInto(app, appPid, 'form [name="name"]'),
    });
    await app.driver.executeScript(
      "document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))",
    );

    await openSection(app, 'Products', '.products-screen tbody tr[data-product-id]');
    await pause(500);
    rows.push({
      target: `products filter, ${PRODUCTS.toLocaleString('en')} rows`,
      latency: await typeInto(app, appPid, '.products-screen input[data-field="filter"]'),
    });
  } finally {
    await app.close();
  }
}
