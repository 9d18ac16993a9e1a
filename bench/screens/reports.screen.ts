// The reports screen at a wholesaler's size, in the real window: with 50,000 documents over the past year,
// the time from the click on "Reports" to this month's journal drawn, and the time from the click on the
// workbook export of this year to the file written (best and median of several runs, timed from the page
// and from the file's arrival). Reports only; nothing here fails on a figure.

import { existsSync, mkdirSync, rmSync } from 'node:fs';
import { join } from 'node:path';

import { afterAll, describe, it } from 'vitest';

import { App, Profile } from '../../e2e/support/app';
import { seedCompany, WORKSPACE_ID } from '../../e2e/screenshots/fixture';
import { periodOf } from '../../ui/reports/period';
import { REPORTS_TEXTS } from '../../ui/reports/texts';
import { clickSection, openSection, pause, type Timing, timing, timingText } from './support';

const DOCUMENTS = 50_000;
const RUNS = 3;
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

const figures: string[] = [];

describe('the reports screen', () => {
  afterAll(() => {
    console.log(
      [
        '',
        '== reports screen (best / median of runs; targets at 50,000 documents: open within the list budget of 300 ms, a year exported under 3 s)',
        ...figures,
        '',
      ].join('\n'),
    );
  });

  it(`opens and exports a year of ${DOCUMENTS} documents`, async () => {
    const profile = new Profile();
    const exports = join(profile.root, 'exports');
    mkdirSync(exports);
    profile.extraEnv.ZELLIVANT_EXPORT_FOLDER = exports;
    const app = await App.prepare(profile);
    try {
      await app.launch();
      await seedCompany(app);
      for (const [query, values] of [
        [GENERATE_DOCUMENTS, [DOCUMENTS, WORKSPACE_ID]],
        [GENERATE_LINES, []],
      ] as const) {
        const reply = await app.invoke('plugin:sql|execute', { db: DB, query, values });
        if (!reply.ok) throw new Error(`generating the documents failed: ${reply.error}`);
      }
      await app.completeSetup();
      await app.driver.manage().setTimeouts({ script: 120_000 });

      const opens: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        await clickSection(app, 'Dashboard');
        await pause(200);
        opens.push(await openSection(app, 'Reports', '.reports-screen tbody tr[data-document]'));
      }

      await app.driver.executeScript(
        'document.querySelector(\'.reports-period[data-period="thisYear"]\').click()',
      );
      const { from, to } = periodOf('thisYear');
      const file = join(exports, `${REPORTS_TEXTS.fr.fileName(from, to)}.xlsx`);
      const ready = () =>
        app.driver.executeScript<boolean>(
          'const b = document.querySelector(\'[data-action="export-xlsx"]\'); return b !== null && !b.disabled',
        );
      const exportsMs: number[] = [];
      for (let run = 0; run < RUNS; run++) {
        rmSync(file, { force: true });
        while (!(await ready())) await pause(20);
        const started = performance.now();
        await app.driver.executeScript('document.querySelector(\'[data-action="export-xlsx"]\').click()');
        while (!existsSync(file)) await pause(10);
        exportsMs.push(performance.now() - started);
      }
      const exported: Timing = timing(exportsMs);
      figures.push(
        `${String(DOCUMENTS).padStart(7)} documents | open this month ${timingText(timing(opens), undefined)}` +
          ` | export this year (.xlsx) ${exported.best.toFixed(0)} / ${exported.median.toFixed(0)} ms`,
      );
    } finally {
      await app.close();
    }
  });
});
