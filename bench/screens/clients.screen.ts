// The clients screen at a wholesaler's size, in the real window: with 40 and with 50,000 clients, the time
// from the click on "Clients" to the rows drawn and the time from one filter keystroke to the filtered rows
// drawn, both timed by the page itself (best and median of several runs), the larger file beside the
// smaller. Reports only; nothing here fails on a figure.

import { afterAll, describe, it } from 'vitest';

import { type ListFigures, listReport, measureList, startWithFile } from './support';

const SIZES = [40, 50_000];
const RUNS = 5;
/** The company fixture brings clients of its own; the generated ones make up the rest. */
const FIXTURE_CLIENTS = 4;

const results: (ListFigures & { size: number })[] = [];

async function measure(size: number): Promise<ListFigures & { size: number }> {
  const app = await startWithFile({ clients: size - FIXTURE_CLIENTS });
  try {
    const list = { section: 'Clients', screen: '.clients-screen', row: 'tbody tr[data-client-id]' };
    return { size, ...(await measureList(app, list, RUNS)) };
  } finally {
    await app.close();
  }
}

describe('the clients screen', () => {
  afterAll(() => {
    const heading = `== clients screen (best / median of ${RUNS} runs, timed in the page; goals at 50,000: open ≤ 1.3×, keystroke ≤ 1.5× the 40-client figures)`;
    console.log(listReport(heading, 'clients', results));
  });

  it.each(SIZES)('opens and filters %i clients', async (size) => {
    results.push(await measure(size));
  });
});
