// The invoices screen at a wholesaler's size, in the real window: with 40 and with 50,000 invoices, the
// time from the click on "Invoices" to the rows drawn and the time from one filter keystroke to the
// filtered rows drawn, both timed by the page itself (median of several runs). Reports only; nothing here
// fails on a figure.

import { afterAll, describe, it } from 'vitest';

import { App } from '../../e2e/support/app';
import { seedCompany, WORKSPACE_ID } from '../../e2e/screenshots/fixture';

const SIZES = [40, 50_000];
const RUNS = 5;
const DB = 'sqlite:local_erp.db';
/** The company fixture brings invoices of its own; the generated ones make up the rest. */
const FIXTURE_INVOICES = 8;

// One statement generates the invoices, spread over the fixture's clients and a year of dates, with two
// lines each; the lines are what a real file carries beside the headers. The bridge numbers parameters in
// order of first appearance, so the count comes first.
const GENERATE_INVOICES = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, due_date,
                        subtotal, tax_amount, total, status, notes, created_at, updated_at)
  SELECT 'inv-bench-' || n, 'user-atlas-owner', 'cl-' || (1 + n % 4), $2, 'FACTURE', printf('FAC-2025-%06d', n),
         date('2025-01-01', '+' || (n % 360) || ' days'), date('2025-01-15', '+' || (n % 360) || ' days'),
         (n % 9000) + 100, ((n % 9000) + 100) * 0.2, ((n % 9000) + 100) * 1.2,
         CASE n % 3 WHEN 0 THEN 'DRAFT' WHEN 1 THEN 'SENT' ELSE 'PAID' END, '',
         datetime('2025-01-01', '+' || n || ' minutes'), datetime('2025-01-01', '+' || n || ' minutes')
    FROM seq`;
const GENERATE_LINES = `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit,
                                                   vat_rate, created_at, updated_at)
  SELECT id || '-l' || k, id, 'Article', 2, subtotal / 4, subtotal / 2, '6111245001012', 'pièce', 0.2,
         created_at, created_at
    FROM invoices, (SELECT 1 AS k UNION ALL SELECT 2)
   WHERE id LIKE 'inv-bench-%'`;

const OPEN_INVOICES = `
  const done = arguments[arguments.length - 1];
  const started = performance.now();
  document.querySelector('.nav-entry[data-section="Invoices"]').click();
  const drawn = () => document.querySelector('.invoices-screen tbody tr[data-document]') !== null;
  const wait = () => (drawn() ? requestAnimationFrame(() => done(performance.now() - started)) : setTimeout(wait, 0));
  wait();`;

// Types one character into the filter and answers, once the list announces the filtered count and a frame
// has been drawn, the milliseconds since the key; then clears the filter again, untimed.
const ONE_KEYSTROKE = `
  const done = arguments[arguments.length - 1];
  const field = document.querySelector('.invoices-screen input[data-field="filter"]');
  const count = () => document.querySelector('.invoices-screen table').getAttribute('aria-rowcount');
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

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)] ?? Number.NaN;
}

interface Figures {
  size: number;
  openMs: number;
  keystrokeMs: number;
}

const results: Figures[] = [];

async function measure(size: number): Promise<Figures> {
  const app = await App.start();
  try {
    await seedCompany(app);
    for (const [query, values] of [
      [GENERATE_INVOICES, [size - FIXTURE_INVOICES, WORKSPACE_ID]],
      [GENERATE_LINES, []],
    ] as const) {
      const reply = await app.invoke('plugin:sql|execute', { db: DB, query, values });
      if (!reply.ok) throw new Error(`generating the invoices failed: ${reply.error}`);
    }
    await app.completeSetup();
    await app.driver.manage().setTimeouts({ script: 120_000 });

    const opens: number[] = [];
    const keystrokes: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      await app.driver.executeScript(
        'document.querySelector(\'.nav-entry[data-section="Dashboard"]\').click()',
      );
      await new Promise((resolve) => setTimeout(resolve, 200));
      opens.push(await app.driver.executeAsyncScript<number>(OPEN_INVOICES));
      await new Promise((resolve) => setTimeout(resolve, 200));
      keystrokes.push(await app.driver.executeAsyncScript<number>(ONE_KEYSTROKE));
    }
    return { size, openMs: median(opens), keystrokeMs: median(keystrokes) };
  } finally {
    await app.close();
  }
}

describe('the invoices screen', () => {
  afterAll(() => {
    const base = results[0];
    const ratio = (value: number, of: number | undefined) =>
      of === undefined ? '' : ` (×${(value / of).toFixed(2)})`;
    const lines = results.map(
      (row) =>
        `${String(row.size).padStart(7)} invoices | open ${row.openMs.toFixed(1).padStart(7)} ms${ratio(row.openMs, base?.openMs)}` +
        ` | one keystroke ${row.keystrokeMs.toFixed(1).padStart(7)} ms${ratio(row.keystrokeMs, base?.keystrokeMs)}`,
    );
    console.log(
      [
        '',
        '== invoices screen (median of runs, timed in the page; goals at 50,000: open ≤ 1.3×, keystroke ≤ 1.5× the 40-invoice figures)',
        ...lines,
        '',
      ].join('\n'),
    );
  });

  it.each(SIZES)('opens and filters %i invoices', async (size) => {
    results.push(await measure(size));
  });
});
