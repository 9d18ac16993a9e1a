// The reports screen at a wholesaler's size, in the real window: with 40 and with 50,000 documents over the
// past year, the time from the click on "Reports" to this month's journal drawn and to its VAT summary
// drawn (timed by the page), and
// at 50,000 the time from the click on "This year" to its journal drawn, and from the click on the
// workbook export of this year, and on its CSV export, to the file in place (timed by the file's arrival;
// it takes its name only once whole). Best and median of several runs, with the load
// average, since only figures of one run compare. Reports only; nothing here fails on a figure.

import { existsSync, mkdirSync, rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';

import { afterAll, describe, it } from 'vitest';

import { App, Profile } from '../../e2e/support/app';
import { seedCompany, WORKSPACE_ID } from '../../e2e/screenshots/fixture';
import { periodOf } from '../../ui/reports/period';
import { REPORTS_TEXTS } from '../../ui/reports/texts';
import { clickSection, median, openSection, pause } from './support';

const DOCUMENTS = 50_000;
const RUNS = 5;
const DB = 'sqlite:local_erp.db';

// Invoices and one credit note in ten, spread over the 365 days up to today, with two lines each at two
// rates. The bridge numbers parameters in order of first appearance, so the count comes first.
const GENERATE_DOCUMENTS = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, due_date,
                        subtotal, tax_amount, total, status, notes, created_at, updated_at)
  SELECT 'rep-bench-' || n, 'user-atlas-owner', 'cl-' || (1 + n % 4), $2,
         CASE WHEN n % 10 = 0 THEN 'AVOIR' ELSE 'FACTURE' END, printf('B-%06d', n),
         date('now', 'localtime', '-' || (n % 365) || ' days'), date('now', 'localtime'),
         0, 0, 0, CASE n % 3 WHEN 0 THEN 'DRAFT' WHEN 1 THEN 'SENT' ELSE 'PAID' END, '',
         datetime('now'), datetime('now')
    FROM seq`;
const GENERATE_LINES = `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit,
                                                   vat_rate, created_at, updated_at)
  SELECT id || '-l' || k, id, 'Article', 1 + k, 12.35 * k + length(id), 0, 'SKU', 'pièce',
         CASE k WHEN 1 THEN 0.2 ELSE 0.1 END, created_at, created_at
    FROM invoices, (SELECT 1 AS k UNION ALL SELECT 2)
   WHERE id LIKE 'rep-bench-%'`;

// Clicks a period and answers, once the count of its documents is drawn, the milliseconds since the click.
const CHOOSE_PERIOD = `
  const [period, loading, done] = arguments;
  const count = () => document.querySelector('.reports-screen [data-field="count"]').textContent;
  const before = count();
  const started = performance.now();
  document.querySelector('.reports-period[data-period="' + period + '"]').click();
  const wait = () => {
    const now = count();
    if (now !== before && now !== loading) requestAnimationFrame(() => done(performance.now() - started));
    else setTimeout(wait, 0);
  };
  wait();`;

interface Figures {
  size: number;
  opens: number[];
  summaries: number[];
  years: number[];
  exports: Partial<Record<'xlsx' | 'csv', number[]>>;
}

const results: Figures[] = [];

async function measure(size: number, exportYear: boolean): Promise<Figures> {
  const profile = new Profile();
  const exports = join(profile.root, 'exports');
  mkdirSync(exports);
  profile.extraEnv.ZELLIVANT_EXPORT_FOLDER = exports;
  const app = await App.prepare(profile);
  try {
    await app.launch();
    await seedCompany(app);
    for (const [query, values] of [
      [GENERATE_DOCUMENTS, [size, WORKSPACE_ID]],
      [GENERATE_LINES, []],
    ] as const) {
      const reply = await app.invoke('plugin:sql|execute', { db: DB, query, values });
      if (!reply.ok) throw new Error(`generating the documents failed: ${reply.error}`);
    }
    await app.completeSetup();
    await app.driver.manage().setTimeouts({ script: 120_000 });

    const opens: number[] = [];
    const summaries: number[] = [];
    for (const [drawn, times] of [
      ['.reports-screen tbody tr[data-document]', opens],
      ['.reports-summary tbody tr[data-rate]', summaries],
    ] as const) {
      for (let run = 0; run < RUNS; run++) {
        await clickSection(app, 'Dashboard');
        await pause(200);
        times.push(await openSection(app, 'Reports', drawn));
      }
    }

    const exportsMs: Figures['exports'] = {};
    const years: number[] = [];
    if (exportYear) {
      const choose = (period: string) =>
        app.driver.executeAsyncScript<number>(CHOOSE_PERIOD, period, REPORTS_TEXTS.fr.loading);
      for (let run = 0; run < RUNS; run++) {
        await choose('lastMonth');
        await pause(200);
        years.push(await choose('thisYear'));
      }
      const { from, to } = periodOf('thisYear');
      const ready = (format: string) =>
        app.driver.executeScript<boolean>(
          `const b = document.querySelector('[data-action="export-${format}"]'); return b !== null && !b.disabled`,
        );
      for (const format of ['xlsx', 'csv'] as const) {
        const file = join(exports, `${REPORTS_TEXTS.fr.fileName(from, to)}.${format}`);
        const times: number[] = [];
        for (let run = 0; run < RUNS; run++) {
          rmSync(file, { force: true });
          while (!(await ready(format))) await pause(20);
          const started = performance.now();
          await app.driver.executeScript(
            `document.querySelector('[data-action="export-${format}"]').click()`,
          );
          while (!existsSync(file)) await pause(10);
          times.push(performance.now() - started);
        }
        exportsMs[format] = times;
      }
    }
    return { size, opens, summaries, years, exports: exportsMs };
  } finally {
    await app.close();
  }
}

function spread(values: number[]): string {
  if (values.length === 0) return '';
  return `best ${Math.min(...values).toFixed(0)} / median ${median(values).toFixed(0)} ms`;
}

describe('the reports screen', () => {
  afterAll(() => {
    const base = results[0];
    const lines = results.map((row) => {
      const ratio = (of: (figures: Figures) => number[]) =>
        base === undefined ? '' : ` (×${(median(of(row)) / median(of(base))).toFixed(2)})`;
      const year = row.years.length === 0 ? '' : ` | choose this year ${spread(row.years)}`;
      const exported = (['xlsx', 'csv'] as const)
        .map((format) => {
          const times = row.exports[format];
          return times === undefined ? '' : ` | this year's .${format} ${spread(times)}`;
        })
        .join('');
      return (
        `${String(row.size).padStart(7)} documents | open this month ${spread(row.opens)}${ratio((f) => f.opens)}` +
        ` | its summary ${spread(row.summaries)}${ratio((f) => f.summaries)}${year}${exported}`
      );
    });
    console.log(
      [
        '',
        `== reports screen (${RUNS} runs; load average ${loadavg()
          .map((load) => load.toFixed(1))
          .join(' ')};` +
          ' goals at 50,000 documents: open ≤ 1.3× the 40-document figure, a year exported under 3 s)',
        ...lines,
        '',
      ].join('\n'),
    );
  });

  it.each([
    [40, false],
    [DOCUMENTS, true],
  ])('opens %i documents (and exports a year: %s)', async (size, exportYear) => {
    results.push(await measure(size, exportYear));
  });
});
