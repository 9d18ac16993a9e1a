// A client's statement of account in the real window: opened from the client's row menu on this month,
// its closing balance read from the sheet, last month chosen instead (the balance then carried in), and
// the sheet printed to a PDF file that holds the statement and nothing of the window behind it.

import { execFileSync } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import { join } from 'node:path';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { businessDate, businessDateInDays } from '../ui/data/time';
import { periodOf } from '../ui/reports/period';
import { App, Profile } from './support/app';
import { chooseAction, eventually, find, openSection, sql, textOf } from './support/page';
import { documentStatements, ownerStatements, type SeedDocument } from './support/seed';

const DB = 'sqlite:local_erp.db';

describe('a client statement of account', () => {
  let app: App | undefined;
  let pdf: string;
  const today = businessDate();
  const { from } = periodOf('thisMonth');
  // The last day of last month, so that what happened then is carried into this month.
  const lastMonthDay = businessDate(new Date(Number(from.slice(0, 4)), Number(from.slice(5, 7)) - 1, 0));

  beforeAll(async () => {
    const profile = new Profile();
    pdf = join(profile.root, 'statement.pdf');
    // The print goes to this file instead of the print dialog, which no driver can answer.
    profile.extraEnv.ZELLIVANT_PRINT_TO_FILE = pdf;
    app = await App.prepare(profile);
    await app.launch();
    await app.completeSetup();
    await app.invoke('plugin:sql|load', { db: DB });
    const workspace = {
      id: 'default_workspace',
      name: 'Atlas Négoce',
      ice: '001122334455667',
      address: '12 rue Allal',
      city: 'Fès',
    };
    const owners = ownerStatements(workspace, { id: 'u', name: 'Amina', email: 'amina@atlas.ma' }, [
      { id: 'c-1', name: 'Épicerie Al Baraka', email: 'contact@albaraka.ma', ice: '001234567000089' },
    ]);
    // Last month: an invoice of 1,200.00 with a cheque of 500.00 collected on it. This month: an invoice of
    // 600.00, a credit note of 120.00 derived from it, and a draft, which stays off the statement.
    const owner = { userId: 'u', workspaceId: 'default_workspace' };
    const one = (unitPrice: number, vatRate: number) => [
      { sku: 'S-1', description: 'Huile de table 5 L', quantity: 1, unitPrice, vatRate, unit: 'bidon' },
    ];
    const ofTheClient = (document: Omit<SeedDocument, 'clientId' | 'createdAt'>): SeedDocument => ({
      ...document,
      clientId: 'c-1',
      createdAt: { hoursAgo: 0 },
    });
    const documents = [
      ofTheClient({
        id: 'f-old',
        type: 'FACTURE',
        number: 'FAC-2026-0001',
        status: 'SENT',
        issueDate: lastMonthDay,
        dueDate: lastMonthDay,
        lines: one(1000, 0.2),
      }),
      ofTheClient({
        id: 'f-new',
        type: 'FACTURE',
        number: 'FAC-2026-0002',
        status: 'SENT',
        issueDate: today,
        dueDate: businessDateInDays(30),
        lines: one(500, 0.2),
      }),
      ofTheClient({
        id: 'a-1',
        type: 'AVOIR',
        number: 'AV-2026-0001',
        status: 'DRAFT',
        issueDate: today,
        dueDate: today,
        originalInvoice: 'f-new',
        lines: one(-100, 0.2),
      }),
      ofTheClient({
        id: 'f-draft',
        type: 'FACTURE',
        number: 'FAC-2026-0003',
        status: 'DRAFT',
        issueDate: today,
        dueDate: today,
        lines: one(777, 0),
      }),
    ];
    const statements = [...owners, ...documents.flatMap((document) => documentStatements(document, owner))];
    for (const [query, values] of statements) {
      await sql(app, query, values);
    }
    await sql(
      app,
      `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, cheque_number, bank_name,
                             deposit_status, created_at, updated_at)
       VALUES ('p-1', 'f-old', 'c-1', 'u', 'default_workspace', 500, 'CHECK', '0076514', 'Banque Populaire', 'ENCAISSE',
               $1, $1)`,
      [`${lastMonthDay} 12:00:00`],
    );
  });

  afterAll(async () => {
    await app?.close();
  });

  it('opens from the row menu on this month with the balance carried in and out', async () => {
    const current = app as App;
    await openSection(current, 'Clients');
    await (await find(current, '[data-client-id="c-1"] .rowmenu-button')).click();
    await chooseAction(current, 'statement');

    await eventually(() => textOf(current, '[data-figure="opening"]'), '700.00 MAD');
    await eventually(() => textOf(current, '[data-figure="closing"]'), '1180.00 MAD');
    await eventually(
      () =>
        current.driver.executeScript<string[]>(
          `return [...document.querySelectorAll('.statement-lines tbody tr[data-entry]')].map((row) => row.dataset.entry)`,
        ),
      ['invoice', 'creditNote'],
    );

    await (await find(current, '[data-part="statement-period"] [data-period="lastMonth"]')).click();
    await eventually(() => textOf(current, '[data-figure="opening"]'), '0.00 MAD');
    await eventually(() => textOf(current, '[data-figure="closing"]'), '700.00 MAD');
    await (await find(current, '[data-part="statement-period"] [data-period="thisMonth"]')).click();
    await eventually(() => textOf(current, '[data-figure="closing"]'), '1180.00 MAD');
  });

  it('prints the statement to a PDF holding only the sheet', async () => {
    const current = app as App;
    await (await find(current, '[data-action="print-sheet"]')).click();
    let text = '';
    await current.driver.wait(() => {
      if (!existsSync(pdf) || statSync(pdf).size < 1000) return false;
      try {
        // The file is written as the job runs; wait for its text to be whole.
        text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
        return text.includes('Sauf erreur ou omission');
      } catch {
        return false;
      }
    }, 20_000);
    for (const expected of [
      'RELEVÉ DE COMPTE',
      'Épicerie Al Baraka',
      'Atlas Négoce',
      'ICE: 001122334455667',
      'FAC-2026-0002',
      'AV-2026-0001',
      'Avoir sur',
      '1180.00 MAD',
    ]) {
      expect(text).toContain(expected);
    }
    expect(text).not.toContain('FAC-2026-0003');
    // Only the sheet is on the paper: not the period switch, not the preview's buttons, not the list.
    expect(text).not.toContain('Mois dernier');
    expect(text).not.toContain('Imprimer / PDF');
    expect(text).not.toContain('Gérez et visualisez les profils clients');
  });
});
