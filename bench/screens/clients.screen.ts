// The clients screen at a wholesaler's size, in the real window: with 40 and with 50,000 clients, the time
// from the click on "Clients" to the rows drawn and the time from one filter keystroke to the filtered rows
// drawn, both timed by the page itself (median of several runs), the larger file beside the smaller.
// Reports only; nothing here fails on a figure.

import { afterAll, describe, it } from 'vitest';

import { App } from '../../e2e/support/app';
import { generateFile } from './data';
import { median, pause } from './support';

const SIZES = [40, 50_000];
const RUNS = 5;
/** The company fixture brings clients of its own; the generated ones make up the rest. */
const FIXTURE_CLIENTS = 4;

const OPEN_CLIENTS = `
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  document.querySelector('.nav-entry[data-section="Clients"]').click();
  const drawn = () => document.querySelector('.clients-screen tbody tr[data-client-id]') !== null;
  const wait = () => (drawn() ? requestAnimationFrame(() => done(performance.now() - started)) : setTimeout(wait, 0));
  wait();`;

// Types one character into the filter and answers, once the list announces the filtered count and a frame
// has been drawn, the milliseconds since the key; then clears the filter again, untimed.
const ONE_KEYSTROKE = `
  const done = arguments[arguments.length - 1];
  const field = document.querySelector('.clients-screen input[data-field="filter"]');
  const count = () => document.querySelector('.clients-screen table').getAttribute('aria-rowcount');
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

interface Figures {
  size: number;
  openMs: number;
  keystrokeMs: number;
}

const results: Figures[] = [];

async function measure(size: number): Promise<Figures> {
  const app = await App.start();
  try {
    await generateFile(app, { clients: size - FIXTURE_CLIENTS });
    await app.completeSetup();
    await app.driver.manage().setTimeouts({ script: 120_000 });

    const opens: number[] = [];
    const keystrokes: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await app.driver.executeScript(
        'document.querySelector(\'.nav-entry[data-section="Dashboard"]\').click()',
      );
      await pause(200);
      opens.push(await app.driver.executeAsyncScript<number>(OPEN_CLIENTS));
      await pause(200);
      keystrokes.push(await app.driver.executeAsyncScript<number>(ONE_KEYSTROKE));
    }
    return { size, openMs: median(opens), keystrokeMs: median(keystrokes) };
  } finally {
    await app.close();
  }
}

describe('the clients screen', () => {
  afterAll(() => {
    const base = results[0];
    const ratio = (value: number, of: number | undefined) =>
      of === undefined ? '' : ` (×${(value / of).toFixed(2)})`;
    const lines = results.map(
      (row) =>
        `${String(row.size).padStart(7)} clients | open ${row.openMs.toFixed(1).padStart(7)} ms${ratio(row.openMs, base?.openMs)}` +
        ` | one keystroke ${row.keystrokeMs.toFixed(1).padStart(7)} ms${ratio(row.keystrokeMs, base?.keystrokeMs)}`,
    );
    console.log(
      [
        '',
        '== clients screen (median of runs, timed in the page; goals at 50,000: open ≤ 1.3×, keystroke ≤ 1.5× the 40-client figures)',
        ...lines,
        '',
      ].join('\n'),
    );
  });

  it.each(SIZES)('opens and filters %i clients', async (size) => {
    results.push(await measure(size));
  });
});
