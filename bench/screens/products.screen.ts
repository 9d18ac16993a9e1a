// The products screen at a wholesaler's size, in the real window: for 40, 1,000, 10,000 and 50,000
// products, the time from the click on "Products" to the rows drawn, the time from one filter keystroke to
// the filtered rows drawn (both timed by the page itself, median of several runs), and the memory of the
// application's processes (PSS, the executable and the web engine's processes it started). Reports only;
// nothing here fails on a figure.

import { afterAll, describe, it } from 'vitest';

import { App, appBinary } from '../../e2e/support/app';
import { generateFile } from './data';
import { median, processesOf, pssMiB } from './support';

const SIZES = [40, 1_000, 10_000, 50_000];
// On a shared machine other work stretches single runs: the best run shows what the screen costs, the
// median what a user would see there.
const RUNS = 7;
/** The company fixture brings products of its own; the generated ones make up the rest. */
const FIXTURE_PRODUCTS = 5;

// Clicks the products entry and answers, once the first rows are in the page and a frame has been drawn
// with them, the milliseconds since the click.
const OPEN_PRODUCTS = `
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  document.querySelector('.nav-entry[data-section="Products"]').click();
  const drawn = () => document.querySelector('.products-screen tbody tr[data-product-id]') !== null;
  const wait = () => (drawn() ? requestAnimationFrame(() => done(performance.now() - started)) : setTimeout(wait, 0));
  wait();`;

// Types one character into the filter and answers, once the table announces the filtered count and a
// frame has been drawn, the milliseconds since the key; then clears the filter again, untimed.
const ONE_KEYSTROKE = `
  const done = arguments[arguments.length - 1];
  const field = document.querySelector('.products-screen input[data-field="filter"]');
  const table = () => document.querySelector('.products-screen table');
  const count = () => table()?.getAttribute('aria-rowcount') ?? String(document.querySelectorAll('.products-screen tbody tr').length);
  const type = (text) => { field.value = text; field.dispatchEvent(new Event('input', { bubbles: true })); };
  const before = count();
  const started = performance.now();
  type('7');
  const settled = (test, then) => (test() ? requestAnimationFrame(then) : setTimeout(() => settled(test, then), 0));
  settled(() => count() !== before, () => {
    const elapsed = performance.now() - started;
    type('');
    settled(() => count() === before, () => done(elapsed));
  });`;

interface Timing {
  best: number;
  median: number;
}

function timing(values: number[]): Timing {
  return { best: Math.min(...values), median: median(values) };
}

interface Figures {
  size: number;
  openMs: Timing;
  keystrokeMs: Timing;
  pssMiB: number;
  processes: number;
  /** Elements in the page with the list open and unfiltered. */
  elements: number;
}

const results: Figures[] = [];

async function measure(size: number): Promise<Figures> {
  const app = await App.start();
  try {
    await generateFile(app, { products: size - FIXTURE_PRODUCTS });
    await app.completeSetup();
    await app.driver.manage().setTimeouts({ script: 120_000 });

    const opens: number[] = [];
    const keystrokes: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await app.driver.executeScript(
        'document.querySelector(\'.nav-entry[data-section="Dashboard"]\').click()',
      );
      await new Promise((resolve) => setTimeout(resolve, 200));
      opens.push(await app.driver.executeAsyncScript<number>(OPEN_PRODUCTS));
      await new Promise((resolve) => setTimeout(resolve, 200));
      keystrokes.push(await app.driver.executeAsyncScript<number>(ONE_KEYSTROKE));
    }
    const elements = await app.driver.executeScript<number>(
      "return document.getElementsByTagName('*').length",
    );
    const pids = processesOf(appBinary());
    return {
      elements,
      size,
      openMs: timing(opens),
      keystrokeMs: timing(keystrokes),
      pssMiB: pssMiB(pids),
      processes: pids.length,
    };
  } finally {
    await app.close();
  }
}

/** "best / median ms (×best against the first size)". */
function timingText(value: Timing, base: Timing | undefined): string {
  const ratio = base === undefined ? '-' : (value.best / base.best).toFixed(2);
  return `${value.best.toFixed(0).padStart(4)} / ${value.median.toFixed(0).padStart(4)} ms (×${ratio})`;
}

describe('the products screen', () => {
  afterAll(() => {
    const base = results[0];
    const lines = results.map(
      (row) =>
        `${String(row.size).padStart(7)} products | open ${timingText(row.openMs, base?.openMs)}` +
        ` | one keystroke ${timingText(row.keystrokeMs, base?.keystrokeMs)}` +
        ` | PSS ${row.pssMiB.toFixed(0).padStart(4)} MiB over ${row.processes} processes` +
        ` | ${row.elements} elements in the page`,
    );
    const heading = `== products screen (best / median of ${RUNS} runs, timed in the page)`;
    console.log(['', heading, ...lines, ''].join('\n'));
  });

  it.each(SIZES)('opens and filters %i products', async (size) => {
    results.push(await measure(size));
  });
});
