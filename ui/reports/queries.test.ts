// The sales journal and the VAT summary on the real SQL bridge, against figures worked out by hand:
// several rates (an exempt line among them), the VAT of each rate rounded once on the sum of its lines,
// a price whose binary form lies just under its half, a credit note derived from an invoice (negative
// lines) and one typed in the form (positive lines) both netted, and what must stay out: a deleted
// invoice and a deleted line, the days either side of the period, another workspace, other kinds. The
// journal read a page at a time is the same journal, and the database rounds VAT as the documents do.

import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { multiply } from '../common/money';
import { execute, resetSharedHandle, select } from '../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import { chooseExportFile, writeExport } from './exportFile';
import type { Period } from './period';
import { countJournal, loadJournal, loadJournalEntries, loadJournalTotals, rateVatCentimes } from './queries';
import { journalTables } from './tables';

type Line = [quantity: number, unitPrice: number, vatRate: number, deleted?: boolean];

async function insertDocument(
  id: string,
  type: string,
  issueDate: string,
  client: string,
  lines: Line[],
  options: { workspace?: string; status?: string; deleted?: boolean } = {},
): Promise<void> {
  await execute(
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, status,
                           created_at, updated_at, deleted_at)
     VALUES ($1, 'u-1', $2, $3, $4, $5, $6, $7, datetime('now'), datetime('now'), $8)`,
    [
      id,
      client,
      options.workspace ?? 'ws-1',
      type,
      id.toUpperCase(),
      issueDate,
      options.status ?? 'SENT',
      options.deleted ? '2026-12-11 10:00:00' : null,
    ],
  );
  for (const [index, [quantity, unitPrice, vatRate, deleted]] of lines.entries()) {
    await execute(
      `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, vat_rate, created_at, updated_at,
                               deleted_at)
       VALUES ($1, $2, 'Article', $3, $4, $5, $6, datetime('now'), datetime('now'), $7)`,
      [
        `${id}-${index}`,
        id,
        quantity,
        unitPrice,
        quantity * unitPrice,
        vatRate,
        deleted ? '2026-12-11 10:00:00' : null,
      ],
    );
  }
}

describe.skipIf(!harnessAvailable())('sales journal on the database', () => {
  let harness: Harness;
  const exports = mkdtempSync(join(tmpdir(), 'zellivant-journal-'));

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness({ env: { ZELLIVANT_EXPORT_FOLDER: exports } });
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'One', datetime('now'), datetime('now')),
              ('ws-2', 'Two', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO users (id, name, email, created_at, updated_at) VALUES ('u-1', 'U', 'u@x.ma', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO clients (id, user_id, workspace_id, name, email, ice, created_at, updated_at) VALUES
         ('c-a', 'u-1', 'ws-1', 'Épicerie Al Baraka', 'a@x.ma', '001234567000089', datetime('now'), datetime('now')),
         ('c-b', 'u-1', 'ws-1', 'Anfa; Distribution', 'b@x.ma', NULL, datetime('now'), datetime('now'))`,
    );
    // 20 %: 3 × 33.33 + 3 × 1.005 (101 centimes a unit) = 103.02, VAT 20.604 → 20.60; 10 %: 25.00, 2.50;
    // exempt: 7.00. The deleted line stays out.
    await insertDocument('fac-1', 'FACTURE', '2026-12-01', 'c-a', [
      [3, 33.33, 0.2],
      [3, 1.005, 0.2],
      [2, 12.5, 0.1],
      [1, 7, 0],
      [1, 500, 0.2, true],
    ]);
    // 20 %: 0.03 + 0.03 = 0.06, VAT 0.012 → 0.01 (line by line it would be 0.02); 14 %: 100.00, 14.00.
    await insertDocument(
      'fac-2',
      'FACTURE',
      '2026-12-31',
      'c-b',
      [
        [1, 0.03, 0.2],
        [1, 0.03, 0.2],
        [1, 100, 0.14],
      ],
      { status: 'PAID' },
    );
    // Derived from an invoice: negative lines. Typed in the form: positive lines, netted all the same.
    await insertDocument('av-1', 'AVOIR', '2026-12-15', 'c-a', [[1, -25, 0.1]], { status: 'DRAFT' });
    await insertDocument('av-2', 'AVOIR', '2026-12-20', 'c-b', [[2, 10, 0.2]], { status: 'DRAFT' });
    // Out of the journal.
    await insertDocument('fac-3', 'FACTURE', '2026-12-10', 'c-a', [[1, 1000, 0.2]], { deleted: true });
    await insertDocument('fac-4', 'FACTURE', '2026-11-30', 'c-a', [[1, 1000, 0.2]]);
    await insertDocument('fac-5', 'FACTURE', '2027-01-01', 'c-a', [[1, 1000, 0.2]]);
    await insertDocument('fac-6', 'FACTURE', '2026-12-05', 'c-a', [[1, 1000, 0.2]], { workspace: 'ws-2' });
    await insertDocument('dev-1', 'DEVIS', '2026-12-05', 'c-a', [[1, 1000, 0.2]]);
    await insertDocument('bl-1', 'BON_LIVRAISON', '2026-12-05', 'c-a', [[1, 1000, 0.2]]);
  });

  afterAll(async () => {
    await harness?.stop();
    resetSharedHandle();
    rmSync(exports, { recursive: true, force: true });
  });

  const december = { from: '2026-12-01', to: '2026-12-31' };

  it('lists the period’s invoices and credit notes with base and VAT per rate', async () => {
    const journal = await loadJournal('ws-1', december);
    expect(journal.rates).toEqual([0, 0.1, 0.14, 0.2]);
    expect(
      journal.entries.map((entry) => [
        entry.issueDate,
        entry.number,
        entry.clientIce,
        entry.rates.map((figures) => [figures.rate, figures.base, figures.vat]),
        entry.base,
        entry.vat,
        entry.total,
        entry.status,
      ]),
    ).toEqual([
      [
        '2026-12-01',
        'FAC-1',
        '001234567000089',
        [
          [0, 700, 0],
          [0.1, 2500, 250],
          [0.2, 10302, 2060],
        ],
        13502,
        2310,
        15812,
        'SENT',
      ],
      ['2026-12-15', 'AV-1', '001234567000089', [[0.1, -2500, -250]], -2500, -250, -2750, 'DRAFT'],
      ['2026-12-20', 'AV-2', '', [[0.2, -2000, -400]], -2000, -400, -2400, 'DRAFT'],
      [
        '2026-12-31',
        'FAC-2',
        '',
        [
          [0.14, 10000, 1400],
          [0.2, 6, 1],
        ],
        10006,
        1401,
        11407,
        'PAID',
      ],
    ]);
  });

  it('sums the VAT per rate with credit notes netted', async () => {
    const { summary } = await loadJournal('ws-1', december);
    expect(summary.rates.map((figures) => [figures.rate, figures.base, figures.vat])).toEqual([
      [0, 700, 0],
      [0.1, 0, 0],
      [0.14, 10000, 1400],
      [0.2, 8308, 1661],
    ]);
    expect(summary.invoices).toEqual({ base: 23508, vat: 3711, total: 27219 });
    expect(summary.creditNotes).toEqual({ base: -4500, vat: -650, total: -5150 });
    expect({ base: summary.base, vat: summary.vat, total: summary.total }).toEqual({
      base: 19008,
      vat: 3061,
      total: 22069,
    });
  });

  it('reads the same journal a page at a time', async () => {
    const whole = await loadJournal('ws-1', december);
    expect(await countJournal('ws-1', december)).toBe(whole.entries.length);
    const pages = await Promise.all(
      [0, 1, 2, 3, 4].map((offset) => loadJournalEntries('ws-1', december, offset, 1)),
    );
    expect(pages.flat()).toEqual(whole.entries);
    expect(await loadJournalEntries('ws-1', december, 1, 2)).toEqual(whole.entries.slice(1, 3));
  });

  it('rounds each rate’s VAT as the documents’ own totals do', async () => {
    // Every base from -20.00 to 20.00 MAD and a few large ones, at the rates in use and some others.
    const rows = await select<{ base: number; key: number; vat: number }>(
      `WITH RECURSIVE bases(base) AS (SELECT -2000 UNION ALL SELECT base + 1 FROM bases WHERE base < 2000),
            every_base(base) AS (SELECT base FROM bases UNION ALL VALUES (123456789), (-987654321), (99999995)),
            rates(key) AS (VALUES (0), (550), (700), (1000), (1400), (2000), (1250), (3333))
       SELECT base, key, ${rateVatCentimes('base', 'key')} AS vat FROM every_base, rates`,
    );
    expect(rows.length).toBe(4004 * 8);
    const disagreeing = rows.filter((row) => (row.vat || 0) !== multiply(row.base, row.key / 10_000));
    expect(disagreeing).toEqual([]);
  });

  /** The CSV the host writes of the journal of `period`, through the commands the screen uses. */
  async function csvOf(period: Period, lang: 'fr' | 'en'): Promise<string> {
    const totals = await loadJournalTotals('ws-1', period);
    const chosen = await chooseExportFile('csv', `journal-${lang}`);
    if (chosen === null) throw new Error('no file was chosen');
    const outcome = await writeExport(chosen, 'csv', journalTables('ws-1', period, totals, lang), lang);
    expect(outcome).toEqual({ kind: 'saved', name: `journal-${lang}.csv` });
    return readFileSync(join(exports, `journal-${lang}.csv`), 'utf8');
  }

  it('writes the journal and the summary as CSV in the language’s way', async () => {
    const period = { from: '2026-12-15', to: '2026-12-20' };
    expect(await csvOf(period, 'fr')).toBe(
      '\ufeffDate;Numéro;Type;Client;ICE client;HT 10 %;TVA 10 %;HT 20 %;TVA 20 %;Total HT;TVA;Total TTC;Statut\r\n' +
        '2026-12-15;AV-1;Avoir;Épicerie Al Baraka;001234567000089;-25,00;-2,50;0,00;0,00;-25,00;-2,50;-27,50;DRAFT\r\n' +
        '2026-12-20;AV-2;Avoir;"Anfa; Distribution";;0,00;0,00;-20,00;-4,00;-20,00;-4,00;-24,00;DRAFT\r\n' +
        '\r\n' +
        'Taux;Total HT;TVA;Total TTC\r\n' +
        '10 %;-25,00;-2,50;-27,50\r\n' +
        '20 %;-20,00;-4,00;-24,00\r\n' +
        'Factures;0,00;0,00;0,00\r\n' +
        'Avoirs;-45,00;-6,50;-51,50\r\n' +
        'Total net;-45,00;-6,50;-51,50\r\n',
    );
    const english = (await csvOf(period, 'en')).split('\r\n');
    expect(english[0]).toBe(
      '\ufeffDate;Number;Type;Client;Client ICE;Excl. VAT 10%;VAT 10%;Excl. VAT 20%;VAT 20%;Total excl. VAT;VAT;Total incl. VAT;Status',
    );
    expect(english[1]).toBe(
      '2026-12-15;AV-1;Credit note;Épicerie Al Baraka;001234567000089;-25.00;-2.50;0.00;0.00;-25.00;-2.50;-27.50;DRAFT',
    );
  });

  it('reads nothing for a period without documents', async () => {
    const journal = await loadJournal('ws-1', { from: '2025-01-01', to: '2025-12-31' });
    expect(journal.entries).toEqual([]);
    expect(journal.summary.total).toBe(0);
  });
});
