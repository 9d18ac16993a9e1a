// The dashboard in the real window, on an empty file and at a wholesaler's size (50,000 documents of
// every kind with their lines, 5,000 cheques and bills): the time from the page's start to the dashboard
// drawn with its data (every load, run side by side, included), and from a click on "Dashboard" (coming
// from another section) to it drawn, both timed by the page itself (best and median of several runs).
// Reports only; nothing here fails on a figure.

import { afterAll, describe, it } from 'vitest';

import type { FileSize } from './data';
import { clickSection, openSection, pause, type Timing, timing, timingText, startWithFile } from './support';

const RUNS = 5;
const DOCUMENTS = 50_000;
const PAYMENTS = 5_000;

// The dashboard is drawn once its data is in and its calendar shows rows (or says it has none).
const DRAWN = `.dashboard[data-loaded="true"] .dashboard-calendar tbody tr[data-payment], .dashboard[data-loaded="true"] .dashboard-calendar .ui-empty`;

// Milliseconds from the start of the page (the navigation) to the dashboard drawn with its data.
const SINCE_PAGE_START = `
  const [drawnSelector, done] = arguments;
  const drawn = () => document.querySelector(drawnSelector) !== null;
  const wait = () => (drawn() ? requestAnimationFrame(() => done(performance.now())) : setTimeout(wait, 0));
  wait();`;

interface Figures {
  file: string;
  startMs: Timing;
  openMs: Timing;
}

const results: Figures[] = [];

async function measure(file: string, size?: FileSize): Promise<Figures> {
  const app = await startWithFile(size);
  try {
    // The first start warms the file and the engine's caches, as any start after the first does.
    await app.driver.executeAsyncScript<number>(SINCE_PAGE_START, DRAWN);

    const starts: number[] = [];
    const opens: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await app.driver.navigate().refresh();
      starts.push(await app.driver.executeAsyncScript<number>(SINCE_PAGE_START, DRAWN));
      await clickSection(app, 'Products');
      await pause(300);
      opens.push(await openSection(app, 'Dashboard', DRAWN));
    }
    return { file, startMs: timing(starts), openMs: timing(opens) };
  } finally {
    await app.close();
  }
}

describe('the dashboard', () => {
  afterAll(() => {
    const base = results[0];
    const lines = results.map(
      (row) =>
        `${row.file.padEnd(34)} | page start to drawn ${timingText(row.startMs, base?.startMs)}` +
        ` | click to drawn ${timingText(row.openMs, base?.openMs)}`,
    );
    console.log(
      [
        '',
        `== dashboard (best / median of ${RUNS} runs, timed in the page; goal with 50,000 documents and 5,000 payments: drawn ≤ 300 ms and ≤ 1.3× the empty file)`,
        ...lines,
        '',
      ].join('\n'),
    );
  });

  it('draws on an empty file', async () => {
    results.push(await measure('empty file'));
  });

  it('draws with 50,000 documents and 5,000 payments', async () => {
    results.push(
      await measure('50,000 documents, 5,000 payments', { documents: DOCUMENTS, payments: PAYMENTS }),
    );
  });
});
