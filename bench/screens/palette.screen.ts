// The command palette's search at a wholesaler's size, in the real window: with about 40 products and 40
// documents, and with 50,000 of each, the time from a query typed into the open palette to its results
// drawn (timed by the page, best and median of several runs), for queries of one, two, three and more
// characters, common and rare. The palette waits for a pause in the typing before it searches: that pause
// is in every figure, the small file's as well. Reports only; nothing here fails on a figure.

import { Key } from 'selenium-webdriver';
import { afterAll, describe, it } from 'vitest';

import type { App } from '../../e2e/support/app';
import type { FileSize } from './data';
import { pause, startWithFile, type Timing, timing, timingText } from './support';

const RUNS = 5;
/** The company fixture brings 5 products and about 20 documents of its own; the generated ones make up the rest. */
const SIZES: readonly { rows: number; file: FileSize }[] = [
  { rows: 40, file: { products: 35, documents: 20 } },
  { rows: 50_000, file: { products: 50_000, documents: 50_000 } },
];
/** Common and rare runs of the generated codes and numbers, and a letter none of them holds. */
const QUERIES = ['7', '70', '701', 'numéro 4999', 'w'];

// Types `query` into the open palette and answers, once its results differ from the idle list and a frame
// has been drawn with them, the milliseconds since the query was typed; then clears the field, untimed.
const ONE_QUERY = `
  const [query, done] = arguments;
  const input = document.querySelector('.palette-input');
  const shown = () => (document.querySelector('.palette-results')?.innerHTML ?? '') +
    (document.querySelector('.palette-empty') === null ? '' : '|empty');
  const type = (text) => { input.value = text; input.dispatchEvent(new Event('input', { bubbles: true })); };
  const settled = (test, then) => (test() ? requestAnimationFrame(then) : setTimeout(() => settled(test, then), 0));
  const idle = shown();
  const started = performance.now();
  type(query);
  settled(() => shown() !== idle, () => {
    const elapsed = performance.now() - started;
    type('');
    settled(() => shown() === idle, () => done(elapsed));
  });`;

async function openPalette(app: App): Promise<void> {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
  await app.driver.wait(
    () => app.driver.executeScript<boolean>("return document.querySelector('.palette-input') !== null"),
    10_000,
  );
}

interface Figures {
  rows: number;
  queries: Map<string, Timing>;
}

const results: Figures[] = [];

async function measure(rows: number, file: FileSize): Promise<Figures> {
  const app = await startWithFile(file);
  try {
    // The screen behind the palette reads its own figures after the start; one search untimed lets it finish.
    await pause(2000);
    await openPalette(app);
    await app.driver.executeAsyncScript<number>(ONE_QUERY, 'x');
    const queries = new Map<string, Timing>();
    for (const query of QUERIES) {
      const runs: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        await pause(150);
        runs.push(await app.driver.executeAsyncScript<number>(ONE_QUERY, query));
      }
      queries.set(query, timing(runs));
    }
    return { rows, queries };
  } finally {
    await app.close();
  }
}

describe('the command palette', () => {
  afterAll(() => {
    const base = results[0];
    const lines = results.flatMap((row) =>
      QUERIES.map(
        (query) =>
          `${String(row.rows).padStart(7)} products and documents | ${JSON.stringify(query).padEnd(14)}` +
          ` ${timingText(row.queries.get(query)!, base?.queries.get(query))}`,
      ),
    );
    const heading = `== command palette (query typed to results drawn, best / median of ${RUNS} runs, timed in the page, the palette's 50 ms typing pause included)`;
    console.log(['', heading, ...lines, ''].join('\n'));
  });

  it.each(SIZES)('searches $rows products and documents', async ({ rows, file }) => {
    results.push(await measure(rows, file));
  });
});
