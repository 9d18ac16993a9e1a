// The products screen at a wholesaler's size, in the real window: for 40, 1,000, 10,000 and 50,000
// products, the time from the click on "Products" to the rows drawn, the time from one filter keystroke to
// the filtered rows drawn (both timed by the page itself, best and median of several runs), and the memory
// of the application's processes (PSS, the executable and the web engine's processes it started). Reports
// only; nothing here fails on a figure.

import { afterAll, describe, it } from 'vitest';

import { appBinary } from '../../e2e/support/app';
import { type ListFigures, listReport, measureList, processesOf, pssMiB, startWithFile } from './support';

const SIZES = [40, 1_000, 10_000, 50_000];
const RUNS = 7;
/** The company fixture brings products of its own; the generated ones make up the rest. */
const FIXTURE_PRODUCTS = 5;

type Figures = ListFigures & { size: number; more: string };

const results: Figures[] = [];

async function measure(size: number): Promise<Figures> {
  const app = await startWithFile({ products: size - FIXTURE_PRODUCTS });
  try {
    const list = { section: 'Products', screen: '.products-screen', row: 'tbody tr[data-product-id]' };
    const figures = await measureList(app, list, RUNS);
    // Elements in the page with the list open and unfiltered.
    const elements = await app.driver.executeScript<number>(
      "return document.getElementsByTagName('*').length",
    );
    const pids = processesOf(appBinary());
    const more =
      ` | PSS ${pssMiB(pids).toFixed(0).padStart(4)} MiB over ${pids.length} processes` +
      ` | ${elements} elements in the page`;
    return { size, ...figures, more };
  } finally {
    await app.close();
  }
}

describe('the products screen', () => {
  afterAll(() => {
    const heading = `== products screen (best / median of ${RUNS} runs, timed in the page)`;
    console.log(listReport(heading, 'products', results));
  });

  it.each(SIZES)('opens and filters %i products', async (size) => {
    results.push(await measure(size));
  });
});
