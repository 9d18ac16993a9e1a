// The dashboard in the real window, on an empty file and at a wholesaler's size (50,000 documents of
// every kind with their lines, 5,000 cheques and bills): the time from the page's start to the dashboard
// drawn with its data (every load, run side by side, included), and from a click on "Dashboard" (coming
// from another section) to it drawn, both timed by the page itself. Reports only; nothing here fails on
// a figure.

import { afterAll, describe, it } from 'vitest';

import { App } from '../../e2e/support/app';
import { generateFile } from './data';

const RUNS = 5;
const DOCUMENTS = 50_000;
const PAYMENTS = 5_000;

// The dashboard is drawn once its data is in and its calendar shows rows (or says it has none).
const DRAWN = `() => document.querySelector('.dashboard[data-loaded="true"] .dashboard-calendar tbody tr[data-payment], .dashboard[data-loaded="true"] .dashboard-calendar .ui-empty') !== null`;

// Milliseconds from the start of the page (the navigation) to the dashboard drawn with its data.
const SINCE_PAGE_START = `
  const done = arguments[arguments.length - 1];
  const drawn = ${DRAWN};
  const wait = () => (drawn() ? requestAnimationFrame(() => done(performance.now())) : setTimeout(wait, 0));
  wait();`;

// Milliseconds from a click on "Dashboard" to it drawn.
const OPEN_DASHBOARD = `
  const done = arguments[arguments.length - 1];
  const drawn = ${DRAWN};
  const started = performance.now();
  document.querySelector('.nav-entry[data-section="Dashboard"]').click();
  const wait = () => (drawn() ? requestAnimationFrame(() => done(performance.now() - started)) : setTimeout(wait, 0));
  wait();`;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}

interface Figures {
  file: string;
  startMs: number;
  openMs: number;
}

const results: Figures[] = [];

async function measure(file: string, fill: (app: App) => Promise<void>): Promise<Figures> {
  const app = await App.start();
  try {
    await fill(app);
    await app.completeSetup();
    await app.driver.manage().setTimeouts({ script: 120_000 });
    // The first start warms the file and the engine's caches, as any start after the first does.
    await app.driver.executeAsyncScript<number>(SINCE_PAGE_START);

    const starts: number[] = [];
    const opens: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await app.driver.navigate().refresh();
      starts.push(await app.driver.executeAsyncScript<number>(SINCE_PAGE_START));
      await app.driver.executeScript(
        'document.querySelector(\'.nav-entry[data-section="Products"]\').click()',
      );
      await new Promise((resolve) => setTimeout(resolve, 300));
      opens.push(await app.driver.executeAsyncScript<number>(OPEN_DASHBOARD));
    }
    return { file, startMs: median(starts), openMs: median(opens) };
  } finally {
    await app.close();
  }
}

describe('the dashboard', () => {
  afterAll(() => {
    const base = results[0];
    const ratio = (value: number, of: number | undefined) =>
      of === undefined ? '' : ` (×${(value / of).toFixed(2)})`;
    const lines = results.map(
      (row) =>
        `${row.file.padEnd(34)} | page start to drawn ${row.startMs.toFixed(1).padStart(7)} ms${ratio(row.startMs, base?.startMs)}` +
        ` | click to drawn ${row.openMs.toFixed(1).padStart(7)} ms${ratio(row.openMs, base?.openMs)}`,
    );
    console.log(
      [
        '',
        '== dashboard (median of runs, timed in the page; goal with 50,000 documents and 5,000 payments: drawn ≤ 300 ms and ≤ 1.3× the empty file)',
        ...lines,
        '',
      ].join('\n'),
    );
  });

  it('draws on an empty file', async () => {
    results.push(await measure('empty file', () => Promise.resolve()));
  });

  it('draws with 50,000 documents and 5,000 payments', async () => {
    results.push(
      await measure('50,000 documents, 5,000 payments', (app) =>
        generateFile(app, { documents: DOCUMENTS, payments: PAYMENTS }),
      ),
    );
  });
});
