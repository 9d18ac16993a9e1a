// The dashboard in the real window, on an empty file and at a wholesaler's size (50,000 documents of
// every kind with their lines, 5,000 cheques and bills): the time from the page's start to the dashboard
// drawn with its data (every load, run side by side, included), and from a click on "Dashboard" (coming
// from another section) to it drawn, both timed by the page itself. Reports only; nothing here fails on
// a figure.

import { afterAll, describe, it } from 'vitest';

import { App } from '../../e2e/support/app';
import { seedCompany, WORKSPACE_ID } from '../../e2e/screenshots/fixture';

const RUNS = 5;
const DB = 'sqlite:local_erp.db';
const DOCUMENTS = 50_000;
const PAYMENTS = 5_000;

// The bridge numbers parameters in order of first appearance: the count comes first.
// Documents of the five kinds over the last year, spread over the fixture's clients, two lines each; the
// lines of the last month are what the stock alerts add up.
const GENERATE_DOCUMENTS = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, due_date,
                        subtotal, tax_amount, total, status, created_at, updated_at)
  SELECT 'doc-bench-' || n, 'user-atlas-owner', 'cl-' || (1 + n % 4), $2,
         CASE n % 5 WHEN 0 THEN 'AVOIR' WHEN 1 THEN 'DEVIS' WHEN 2 THEN 'BON_LIVRAISON' WHEN 3 THEN 'PROFORMA' ELSE 'FACTURE' END,
         printf('BENCH-%06d', n), date('now', '-' || (n % 365) || ' days'), date('now', '-' || (n % 365) || ' days', '+14 days'),
         (n % 9000) + 100, ((n % 9000) + 100) * 0.2, ((n % 9000) + 100) * 1.2,
         CASE n % 3 WHEN 0 THEN 'DRAFT' WHEN 1 THEN 'SENT' ELSE 'PAID' END,
         datetime('now', '-' || (n % 365) || ' days', '-' || (n % 1440) || ' minutes'),
         datetime('now', '-' || (n % 365) || ' days')
    FROM seq`;
const GENERATE_LINES = `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit,
                                                   vat_rate, created_at, updated_at)
  SELECT id || '-l' || k, id, 'Article', 2, subtotal / 4, subtotal / 2,
         CASE k WHEN 1 THEN '6111245001012' ELSE '6111069000127' END, 'pièce', 0.2, created_at, created_at
    FROM invoices, (SELECT 1 AS k UNION ALL SELECT 2)
   WHERE id LIKE 'doc-bench-%'`;
// Cheques and bills due from two months ago to four months ahead, in every collection place.
const GENERATE_PAYMENTS = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, status, cheque_number,
                        bank_name, drawer_name, due_date, deposit_status, created_at, updated_at)
  SELECT 'pay-bench-' || n, 'doc-bench-' || (n * 10), 'cl-' || (1 + n % 4), 'user-atlas-owner', $2,
         (n % 5000) + 250.5, CASE n % 3 WHEN 0 THEN 'TRAITE' ELSE 'CHECK' END, 'PENDING',
         CASE WHEN n % 17 = 0 THEN NULL ELSE printf('CHQ %07d', n) END,
         CASE WHEN n % 23 = 0 THEN NULL ELSE 'Attijariwafa Bank' END, 'Tireur ' || n,
         date('now', ((n % 180) - 60) || ' days'),
         CASE n % 4 WHEN 0 THEN 'PORTEFEUILLE' WHEN 1 THEN 'REMIS_ENCAISSEMENT' WHEN 2 THEN 'ENCAISSE' ELSE NULL END,
         datetime('now', '-' || (n % 90) || ' days'), datetime('now', '-' || (n % 90) || ' days')
    FROM seq`;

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

async function generate(app: App): Promise<void> {
  await seedCompany(app);
  for (const [query, values] of [
    [GENERATE_DOCUMENTS, [DOCUMENTS, WORKSPACE_ID]],
    [GENERATE_LINES, []],
    [GENERATE_PAYMENTS, [PAYMENTS, WORKSPACE_ID]],
  ] as const) {
    const reply = await app.invoke('plugin:sql|execute', { db: DB, query, values });
    if (!reply.ok) throw new Error(`generating the data failed: ${reply.error}`);
  }
}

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
    const lines = results.map(
      (row) =>
        `${row.file.padEnd(40)} | page start to drawn ${row.startMs.toFixed(1).padStart(7)} ms` +
        ` | click to drawn ${row.openMs.toFixed(1).padStart(7)} ms`,
    );
    console.log(
      [
        '',
        '== dashboard (median of runs, timed in the page; target with 50,000 documents and 5,000 payments: drawn ≤ 500 ms)',
        ...lines,
        '',
      ].join('\n'),
    );
  });

  it('draws on an empty file', async () => {
    results.push(await measure('empty file', () => Promise.resolve()));
  });

  it('draws with 50,000 documents and 5,000 payments', async () => {
    results.push(await measure('50,000 documents, 5,000 payments', generate));
  });
});
