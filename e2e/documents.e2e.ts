// The road of one invoice on the real app: issued from a picked and two scanned products, edited, moved
// on in status, a credit note derived from it, and its A4 sheet printed to a PDF file whose text is the
// document's.

import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App } from './support/app';
import {
  choose,
  eventually,
  find,
  noteKeyPresses,
  openSection,
  rowAction,
  typeOver,
  typingEnded,
  untilPageSays,
} from './support/page';

const WORKSPACE = 'ws-e2e';
const DB = 'sqlite:local_erp.db';

const SEED: [string, unknown[]][] = [
  [
    `INSERT INTO workspaces (id, name, ice, identifiantFiscal, address, city, created_at, updated_at)
     VALUES ($1, 'Atlas Négoce', '001122334455667', '4021', '12 rue Allal', 'Fès', datetime('now'), datetime('now'))`,
    [WORKSPACE],
  ],
  [
    `INSERT INTO users (id, email, created_at, updated_at) VALUES ('user-e2e', 'owner@x.ma', datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO commerciaux (id, workspace_id, name, commission_rate, created_at, updated_at)
     VALUES ('com-e2e', $1, 'Youssef Rep', 0.05, datetime('now'), datetime('now'))`,
    [WORKSPACE],
  ],
  [
    `INSERT INTO clients (id, user_id, workspace_id, name, email, commercial_id, created_at, updated_at)
     VALUES ('cl-e2e', 'user-e2e', $1, 'Épicerie Baraka', 'baraka@x.ma', 'com-e2e', datetime('now'), datetime('now'))`,
    [WORKSPACE],
  ],
  [
    `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, vat_rate, unit, created_at, updated_at)
     VALUES ('pr-a', $1, 'HUILE-5L', 'Huile de table 5 L', 45, 0.2, 'bidon', datetime('now'), datetime('now')),
            ('pr-b', $1, 'SUCRE-1KG', 'Sucre 1 kg', 12.5, 0, NULL, datetime('now'), datetime('now'))`,
    [WORKSPACE],
  ],
];

/** Saves the open form; the toasts of the scans may lie over the button, so it is pressed from the page. */
async function save(app: App): Promise<void> {
  await app.driver.executeScript('document.querySelector(\'[data-action="save"]\').click()');
}

function lines(app: App): Promise<[string, string][]> {
  return app.driver.executeScript<[string, string][]>(
    `return [...document.querySelectorAll('.doc-line')].map((line) => [
       line.querySelector('.select-value').textContent, line.querySelector('[data-field="quantity"]').value])`,
  );
}

describe('an invoice from issue to credit note and print', () => {
  let app: App;
  let pdf: string;
  const year = new Date().getFullYear();
  const number = `FAC-${year}-0001`;

  beforeAll(async () => {
    // The print goes to this file instead of the print dialog, which no driver can answer.
    pdf = join(mkdtempSync(join(tmpdir(), 'zellivant-print-')), 'invoice.pdf');
    process.env.ZELLIVANT_PRINT_TO_FILE = pdf;
    app = await App.prepare();
    await app.launch();
    await app.driver.executeScript("localStorage.setItem('active_workspace_id', arguments[0])", WORKSPACE);
    await app.completeSetup();
    expect(await app.invoke('plugin:sql|load', { db: DB })).toEqual({ ok: true, value: DB });
    for (const [query, values] of SEED) {
      expect(await app.invoke('plugin:sql|execute', { db: DB, query, values })).toMatchObject({ ok: true });
    }
  });
  afterAll(async () => {
    delete process.env.ZELLIVANT_PRINT_TO_FILE;
    await app?.close();
    rmSync(dirname(pdf), { recursive: true, force: true });
  });

  it('issues an invoice from a picked product and two scans', async () => {
    await openSection(app, 'Invoices');
    await (await find(app, '[data-screen="invoices"] [data-action="add"]')).click();
    await eventually(
      () =>
        app.driver.executeScript<string>('return document.querySelector(\'[data-field="number"]\').value'),
      number,
    );

    await choose(app, '.doc-fields .doc-field:nth-child(2) .select-button', 'Épicerie Baraka');
    await eventually(
      () =>
        app.driver.executeScript<string>(
          'return document.querySelector(\'[data-field="commission-rate"]\').value',
        ),
      '5',
    );
    await choose(app, '.doc-line[data-line="0"] .select-button', 'Huile de table 5 L');
    await noteKeyPresses(app);
    const quantity = await find(app, '.doc-line[data-line="0"] [data-field="quantity"]');
    await typeOver(quantity, '10');
    // A person's keys and a scanner's burst are told apart by their pace: let the typing end first. A
    // scanner types into the focused field too, so the quantity field is left first.
    await eventually(() => quantity.getAttribute('value'), '10');
    await typingEnded(app);
    await app.driver.executeScript('document.activeElement?.blur()');
    await app.scan('SUCRE-1KG');
    await eventually(
      () => lines(app),
      [
        ['Huile de table 5 L (HUILE-5L)', '10'],
        ['Sucre 1 kg (SUCRE-1KG)', '1'],
      ],
    );
    await app.scan('SUCRE-1KG');
    await app.scan('SUCRE-1KG');
    await eventually(
      () => lines(app),
      [
        ['Huile de table 5 L (HUILE-5L)', '10'],
        ['Sucre 1 kg (SUCRE-1KG)', '3'],
      ],
    );
    expect(await (await find(app, '[data-total="total"]')).getText()).toBe('MAD 577,50');
    await save(app);

    await find(app, `[data-document="${number}"]`);
    const [invoice] = app.profile.query(
      `SELECT id, subtotal, tax_amount, total, status, commercial_id, commission_rate, commission_amount, issue_date
         FROM invoices WHERE invoice_number = '${number}'`,
    );
    expect(invoice).toMatchObject({
      subtotal: 487.5,
      tax_amount: 90,
      total: 577.5,
      status: 'DRAFT',
      commercial_id: 'com-e2e',
      commission_rate: 0.05,
      commission_amount: 24.38,
    });
    expect(
      app.profile.query(
        `SELECT sku, quantity, unit, vat_rate FROM line_items WHERE invoice_id = '${String(invoice?.id)}'`,
      ),
    ).toEqual([
      { sku: 'HUILE-5L', quantity: 10, unit: 'bidon', vat_rate: 0.2 },
      { sku: 'SUCRE-1KG', quantity: 3, unit: 'pièce', vat_rate: 0 },
    ]);
  });

  it('edits it, retiring the old lines, and moves its status on', async () => {
    await rowAction(app, `[data-document="${number}"]`, 'edit');
    await eventually(() => lines(app).then((read) => read.length), 2);
    await typeOver(await find(app, '.doc-line[data-line="1"] [data-field="quantity"]'), '4');
    await save(app);
    await find(app, `[data-document="${number}"]`);
    await eventually(
      () =>
        app.profile.query(
          `SELECT li.deleted_at IS NULL AS live, COUNT(*) AS n FROM line_items li JOIN invoices i ON i.id = li.invoice_id
            WHERE i.invoice_number = '${number}' GROUP BY live ORDER BY live`,
        ),
      [
        { live: 0, n: 2 },
        { live: 1, n: 2 },
      ],
    );
    expect(app.profile.query(`SELECT total FROM invoices WHERE invoice_number = '${number}'`)).toEqual([
      { total: 590 },
    ]);

    await rowAction(app, `[data-document="${number}"]`, 'change-status');
    await eventually(
      () => app.profile.query(`SELECT status FROM invoices WHERE invoice_number = '${number}'`),
      [{ status: 'SENT' }],
    );
  });

  it('derives a credit note with negated amounts', async () => {
    await rowAction(app, `[data-document="${number}"]`, 'credit-note');
    await untilPageSays(
      app,
      "return document.querySelector('.dialog-message')?.textContent.includes(arguments[0]) ?? false",
      `(AV-${year}-0001)`,
    );
    await (await find(app, '.dialog .widget-button-primary')).click();
    await eventually(
      () =>
        app.profile.query(
          "SELECT invoice_number, total, original_invoice_id IS NOT NULL AS linked FROM invoices WHERE document_type = 'AVOIR'",
        ),
      [{ invoice_number: `AV-${year}-0001`, total: -590, linked: 1 }],
    );
  });

  it('prints the sheet to a PDF holding the document', async () => {
    await rowAction(app, `[data-document="${number}"]`, 'view');
    await (await find(app, '[data-action="print-sheet"]')).click();
    await app.driver.wait(() => existsSync(pdf) && statSync(pdf).size > 1000, 20_000);
    // The file is written as the job runs; wait for its text to be whole.
    let text = '';
    await app.driver.wait(() => {
      try {
        text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
        return text.includes('TOTAL TTC');
      } catch {
        return false;
      }
    }, 20_000);
    for (const expected of [
      'FACTURE',
      'En attente',
      `#${number}`,
      'Épicerie Baraka',
      'Atlas Négoce',
      'Huile de table 5 L',
      '10 bidon',
      '4 pièce',
      '450.00',
      'TVA (0%)',
      'TVA (20%)',
      '90.00 MAD',
      '590.00 MAD',
      'Youssef Rep',
      'ICE: 001122334455667 | IF: 4021',
    ]) {
      expect(text).toContain(expected);
    }
    // Only the sheet is on the paper: not the list behind the preview, not the preview's buttons.
    expect(text).not.toContain('Imprimer / PDF');
    expect(text).not.toContain('Nouvelle Facture');
    expect(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' })).toMatch(/Pages:\s+1\b/);
  });

  it('takes the representative away with the first option, keeping the rate and its amount', async () => {
    await (await find(app, '.sheet-preview-tools .widget-icon-button')).click();
    await rowAction(app, `[data-document="${number}"]`, 'edit');
    await eventually(() => lines(app).then((read) => read.length), 2);
    await choose(app, '.select-button[id$="-rep"]', '-- Aucun --');
    expect(await (await find(app, '.select-button[id$="-rep"]')).getText()).not.toContain('Youssef');
    expect(
      await app.driver.executeScript<string>(
        'return document.querySelector(\'[data-field="commission-rate"]\').value',
      ),
    ).toBe('5');
    await save(app);
    // 500 excluding VAT at 5 %, with no representative.
    await eventually(
      () =>
        app.profile.query(
          `SELECT commercial_id, commission_rate, commission_amount FROM invoices WHERE invoice_number = '${number}'`,
        ),
      [{ commercial_id: null, commission_rate: 0.05, commission_amount: 25 }],
    );
  });
});
