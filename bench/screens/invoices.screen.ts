// The invoices screen at a wholesaler's size, in the real window: with 40 and with 50,000 invoices, the
// time from the click on "Invoices" to the rows drawn and the time from one filter keystroke to the
// filtered rows drawn, both timed by the page itself (best and median of several runs). Reports only;
// nothing here fails on a figure.

import { afterAll, describe, it } from 'vitest';

import { type ListFigures, listReport, measureList, startWithFile } from './support';

const SIZES = [40, 50_000];
const RUNS = 5;
/** The company fixture brings invoices of its own; the generated ones make up the rest. */
const FIXTURE_INVOICES = 8;

const results: (ListFigures & { size: number })[] = [];

async function measure(size: number): Promise<ListFigures & { size: number }> {
  const app = await startWithFile({ invoices: size - FIXTURE_INVOICES });
  try {
    const list = { section: 'Invoices', screen: '.invoices-screen', row: 'tbody tr[data-document]' };
    return { size, ...(await measureList(app, list, RUNS)) };
  } finally {
    await app.close();
  }
}

describe('the invoices screen', () => {
  afterAll(() => {
    const heading = `== invoices screen (best / median of ${RUNS} runs, timed in the page; goals at 50,000: open ≤ 1.3×, keystroke ≤ 1.5× the 40-invoice figures)`;
    console.log(listReport(heading, 'invoices', results));
  });

  it.each(SIZES)('opens and filters %i invoices', async (size) => {
    results.push(await measure(size));
  });
});
