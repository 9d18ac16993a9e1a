// What goes to the accountant and what keeps the file safe, in the real window: the sales journal of this
// month on screen and exported to CSV and to a workbook (read back by a reader of its own), then a copy of
// the database made from the settings, a change, the restore of the copy with the earlier data back, and
// a damaged copy refused in the words of the data error screen with the current data untouched.

import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync, copyFileSync } from 'node:fs';
import { join } from 'node:path';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { businessDate } from '../ui/data/time';
import { periodOf } from '../ui/reports/period';
import { App, Profile } from './support/app';
import { eventually, find, openSection, sql, textOf, WAIT_MS } from './support/page';
import { ownerStatements } from './support/seed';
import { zipEntries } from './support/zip';

const DB = 'sqlite:local_erp.db';

async function waitForFile(path: string): Promise<void> {
  const deadline = Date.now() + WAIT_MS;
  while (!existsSync(path) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
  expect(existsSync(path), path).toBe(true);
}

/** Days since 1899-12-30: how a workbook stores a date. */
function serialOf(day: string): number {
  return (Date.parse(`${day}T00:00:00Z`) - Date.parse('1899-12-30T00:00:00Z')) / 86_400_000;
}

describe('sales journal, exports and backups', () => {
  let app: App | undefined;
  let profile: Profile;
  let exports: string;
  let restoreFile: string;
  const today = businessDate();

  beforeAll(async () => {
    profile = new Profile();
    exports = join(profile.root, 'exports');
    restoreFile = join(profile.root, 'chosen-copy.db');
    mkdirSync(exports);
    profile.extraEnv.ZELLIVANT_EXPORT_FOLDER = exports;
    profile.extraEnv.ZELLIVANT_RESTORE_FILE = restoreFile;
    app = await App.prepare(profile);
    await app.launch();
    await app.completeSetup();
    await app.invoke('plugin:sql|load', { db: DB });
    const owners = ownerStatements(
      { id: 'default_workspace', name: 'Atlas' },
      { id: 'u', name: 'Amina', email: 'amina@atlas.ma' },
      [{ id: 'c-1', name: 'Épicerie Al Baraka', email: 'contact@albaraka.ma', ice: '001234567000089' }],
    );
    for (const [query, values] of owners) await sql(app, query, values);
    // An invoice at 20 % and 10 %, and a credit note typed with positive lines, which the journal nets.
    await sql(
      app,
      `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, status,
                             created_at, updated_at)
       VALUES ('f-1', 'u', 'c-1', 'default_workspace', 'FACTURE', 'FAC-2026-0001', $1, 'SENT', datetime('now'), datetime('now')),
              ('a-1', 'u', 'c-1', 'default_workspace', 'AVOIR', 'AV-2026-0001', $1, 'DRAFT', datetime('now'), datetime('now'))`,
      [today],
    );
    await sql(
      app,
      `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, vat_rate, created_at, updated_at)
       VALUES ('l-1', 'f-1', 'Huile', 10, 45.5, 455, 0.2, datetime('now'), datetime('now')),
              ('l-2', 'f-1', 'Thé', 4, 30, 120, 0.1, datetime('now'), datetime('now')),
              ('l-3', 'a-1', 'Huile', 1, 45.5, 45.5, 0.2, datetime('now'), datetime('now'))`,
    );
  });

  afterAll(async () => {
    await app?.close();
  });

  it('shows the month’s journal and VAT summary and exports both', async () => {
    const current = app as App;
    await openSection(current, 'Reports');
    await find(current, '.reports-screen tr[data-document="AV-2026-0001"]');
    // 20 %: 455.00 − 45.50 = 409.50, VAT 91.00 − 9.10 = 81.90; 10 %: 120.00, VAT 12.00.
    await eventually(
      () => cellsOf(current, '.reports-summary tr[data-total="net"] > *'),
      ['Total net', 'MAD 529,50', 'MAD 93,90', 'MAD 623,40'],
    );

    const { from, to } = periodOf('thisMonth');
    const stem = join(exports, `journal-des-ventes_${from}_${to}`);
    await (await find(current, '[data-action="export-csv"]')).click();
    await waitForFile(`${stem}.csv`);
    const customer = `Épicerie Al Baraka;001234567000089`;
    expect(readFileSync(`${stem}.csv`, 'utf8')).toBe(
      [
        '\ufeffDate;Numéro;Type;Client;ICE client;HT 10 %;TVA 10 %;HT 20 %;TVA 20 %;Total HT;TVA;Total TTC;Statut',
        `${today};AV-2026-0001;Avoir;${customer};0,00;0,00;-45,50;-9,10;-45,50;-9,10;-54,60;DRAFT`,
        `${today};FAC-2026-0001;Facture;${customer};120,00;12,00;455,00;91,00;575,00;103,00;678,00;SENT`,
        '',
        'Taux;Total HT;TVA;Total TTC',
        '10 %;120,00;12,00;132,00',
        '20 %;409,50;81,90;491,40',
        'Factures;575,00;103,00;678,00',
        'Avoirs;-45,50;-9,10;-54,60',
        'Total net;529,50;93,90;623,40',
        '',
      ].join('\r\n'),
    );

    await (await find(current, '[data-action="export-xlsx"]')).click();
    await waitForFile(`${stem}.xlsx`);
    const book = zipEntries(`${stem}.xlsx`);
    expect(sheetNames(book)).toEqual(['Journal des ventes', 'Récapitulatif de TVA']);
    const journal = cellsOfSheet(book, 1);
    expect(journal.get('A1')).toEqual({ text: 'Date' });
    // A date is a day number with a date format, an amount a number.
    expect(journal.get('A2')).toEqual({ number: serialOf(today), styled: true });
    expect(journal.get('B2')).toEqual({ text: 'AV-2026-0001' });
    expect(journal.get('H2')).toEqual({ number: -45.5, styled: true });
    expect(journal.get('L3')).toEqual({ number: 678, styled: true });
    const summary = cellsOfSheet(book, 2);
    expect(summary.get('A2')).toEqual({ number: 0.1, styled: true });
    expect(summary.get('A6')).toEqual({ text: 'Total net' });
    expect(summary.get('D6')).toEqual({ number: 623.4, styled: true });
  });

  it('answers the page while a large workbook is being written', async () => {
    const current = app as App;
    // The window's thread hands the writing to a worker: a call sent after the export's is answered
    // before the export is, which a window busy writing could not do.
    const seen = await current.driver.executeAsyncScript<{ order: string[]; written: unknown }>(`
      const done = arguments[arguments.length - 1];
      const bridge = window.webkit.messageHandlers.bridge;
      const call = (cmd, args) => bridge.postMessage({ cmd, args }).then((json) => JSON.parse(json));
      (async () => {
        const chosen = await call('choose_export_file', { format: 'xlsx', fileName: 'large' });
        const rows = [];
        for (let i = 0; i < 150000; i++) rows.push(['2026-12-01', 'FAC-' + i, 'Épicerie Al Baraka', 1234.5, 246.9]);
        const tables = JSON.stringify([{ name: 'Journal', header: ['Date', 'N', 'Client', 'HT', 'TVA'],
                                         kinds: ['date', 'text', 'text', 'money', 'money'], rows }]);
        const order = [];
        const writing = call('write_export', { file: chosen.file, format: 'xlsx', tables })
          .then((written) => { order.push('written'); return written; });
        const answered = call('plugin:app|version', {}).then(() => order.push('answered'));
        const written = await writing;
        await answered;
        done({ order, written });
      })().catch((failure) => done({ order: [], written: String(failure) }));`);
    expect(seen.written).toEqual({ saved: 'large.xlsx' });
    expect(seen.order).toEqual(['answered', 'written']);
    expect(zipEntries(join(exports, 'large.xlsx')).has('xl/worksheets/sheet1.xml')).toBe(true);
  });

  it('backs up, restores the copy with the earlier data, and refuses a damaged copy', async () => {
    const current = app as App;
    const folder = join(profile.documents, 'Zellivant');
    // The copy of the day is made at the first start that finds data to copy.
    await current.restart();
    await eventually(() => existsSync(join(folder, `zellivant-daily-${today}.db`)), true);

    await openSection(current, 'Settings');
    await (await find(current, '[data-settings-tab="backups"]')).click();
    await eventually(() => textOf(current, '[data-backup-folder]'), folder);
    await (await find(current, '[data-backup-now]')).click();
    await find(current, '[data-settings-success]');
    const copy = readdirSync(folder).find((name) =>
      /^zellivant-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.db$/.test(name),
    );
    expect(copy).toBeDefined();
    await find(current, `[data-backup-copy="${copy}"]`);

    // After the copy: the invoice is deleted and a client added.
    await sql(current, `UPDATE invoices SET deleted_at = datetime('now') WHERE id = 'f-1'`);
    await sql(
      current,
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)
       VALUES ('c-2', 'u', 'default_workspace', 'Après la copie', 'apres@x.ma', datetime('now'), datetime('now'))`,
    );

    copyFileSync(join(folder, copy as string), restoreFile);
    // The check runs on a worker while this page stays up; the restored file is in use once the page has
    // been replaced by the reloaded one.
    await current.driver.executeScript('window.__beforeRestore = true');
    await restore(current);
    await eventually(
      () => current.driver.executeScript<boolean>('return window.__beforeRestore === undefined'),
      true,
    );
    await current.waitForPage();
    await eventually(
      () =>
        profile.query<{ id: string; deleted: number }>(
          `SELECT id, deleted_at IS NOT NULL AS deleted FROM invoices ORDER BY id`,
        ),
      [
        { id: 'a-1', deleted: 0 },
        { id: 'f-1', deleted: 0 },
      ],
    );
    expect(profile.query(`SELECT id FROM clients ORDER BY id`)).toEqual([{ id: 'c-1' }]);
    expect(readdirSync(folder).some((name) => name.startsWith('zellivant-before-restore-'))).toBe(true);

    // A damaged copy: refused in the error screen's words, the data as they were.
    const bytes = readFileSync(restoreFile);
    bytes.fill(0x5a, Math.floor(bytes.length / 3));
    writeFileSync(restoreFile, bytes);
    await sql(
      current,
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)
       VALUES ('c-3', 'u', 'default_workspace', 'Après la restauration', 'restau@x.ma', datetime('now'), datetime('now'))`,
    );
    await openSection(current, 'Settings');
    await (await find(current, '[data-settings-tab="backups"]')).click();
    await restore(current);
    const refusal = await find(current, '[data-settings-error]');
    expect(await refusal.getText()).toContain("Ce fichier n'est pas une base de données Zellivant lisible");
    expect(profile.query(`SELECT id FROM clients ORDER BY id`)).toEqual([{ id: 'c-1' }, { id: 'c-3' }]);
  });
});

/** Presses Restore and confirms. */
async function restore(app: App): Promise<void> {
  await (await find(app, '[data-backup-restore]')).click();
  await (await find(app, '.dialog-actions .widget-button-danger')).click();
}

async function cellsOf(app: App, selector: string): Promise<string[]> {
  const texts = await app.driver.executeScript<string[]>(
    'return [...document.querySelectorAll(arguments[0])].map((cell) => cell.textContent)',
    selector,
  );
  return texts.map((text) => text.replace(/\u00a0/g, ' '));
}

function sheetNames(book: Map<string, string>): string[] {
  return [...(book.get('xl/workbook.xml') ?? '').matchAll(/<sheet name="([^"]*)"/g)].map((match) =>
    (match[1] ?? '').replace(/&amp;/g, '&'),
  );
}

type Cell = { text: string } | { number: number; styled: boolean };

function unescapeXml(text: string): string {
  return text
    .replace(/&lt;/g, '<')
    .replace(/&gt;/g, '>')
    .replace(/&quot;/g, '"')
    .replace(/&apos;/g, "'")
    .replace(/&amp;/g, '&');
}

/**
 * The cells of sheet `index` (1-based) by reference: a string either looked up in the shared table or
 * written in its cell (both are valid forms of a workbook), a number with whether it carries a style.
 */
function cellsOfSheet(book: Map<string, string>, index: number): Map<string, Cell> {
  const shared = [
    ...(book.get('xl/sharedStrings.xml') ?? '').matchAll(/<si><t[^>]*>([^<]*)<\/t><\/si>/g),
  ].map((match) => unescapeXml(match[1] ?? ''));
  const cells = new Map<string, Cell>();
  const sheet = book.get(`xl/worksheets/sheet${index}.xml`) ?? '';
  for (const match of sheet.matchAll(/<c r="([A-Z]+\d+)"([^>]*?)(?:\/>|>(.*?)<\/c>)/g)) {
    const [, ref = '', attributes = '', inner = ''] = match;
    const value = /<v>([^<]*)<\/v>/.exec(inner)?.[1] ?? '';
    if (attributes.includes('t="s"')) {
      cells.set(ref, { text: shared[Number(value)] ?? '' });
    } else if (attributes.includes('t="inlineStr"')) {
      cells.set(ref, { text: unescapeXml(/<t[^>]*>([^<]*)<\/t>/.exec(inner)?.[1] ?? '') });
    } else {
      cells.set(ref, { number: Number(value), styled: attributes.includes(' s="') });
    }
  }
  return cells;
}
