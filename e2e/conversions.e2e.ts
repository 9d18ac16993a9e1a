// The sales chain and the portfolio on the real app: a quote made a delivery note and then an invoice; a
// quote made an invoice whose pending cheque follows the invoice's edits and is then collected through
// the portfolio; and a bill whose details are entered at the desk, which shows overdue once its date is
// past.

import { By, Key, until } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App } from './support/app';
import {
  chooseAction,
  choose,
  clickOn,
  eventually,
  find,
  openSection,
  settled,
  typeOver,
  untilPageSays,
  WAIT_MS,
} from './support/page';
import { ownerStatements, type SeedStatement } from './support/seed';

const WORKSPACE = 'ws-e2e';
const DB = 'sqlite:local_erp.db';

const SEED: SeedStatement[] = [
  ...ownerStatements({ id: WORKSPACE, name: 'Atlas Négoce' }, { id: 'user-e2e', email: 'owner@x.ma' }, [
    { id: 'cl-e2e', name: 'Épicerie Baraka', email: 'baraka@x.ma' },
  ]),
  [
    `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, vat_rate, unit, created_at, updated_at)
     VALUES ('pr-a', $1, 'HUILE-5L', 'Huile de table 5 L', 40, 0.2, 'bidon', datetime('now'), datetime('now'))`,
    [WORKSPACE],
  ],
];

type Row = Record<string, unknown>;

/** The labels of the open row menu, each with whether it is inert. */
async function menuOf(app: App, rowSelector: string): Promise<[string, boolean][]> {
  // A notification may lie over the row's button at the window's right edge until it goes.
  await app.driver.wait(async () => (await app.driver.findElements(By.css('.toast'))).length === 0, WAIT_MS);
  await clickOn(app, `${rowSelector} .rowmenu-button`);
  await app.driver.wait(until.elementsLocated(By.css('[role="menuitem"]')), WAIT_MS);
  return app.driver.executeScript<[string, boolean][]>(
    `return [...document.querySelectorAll('[role="menuitem"]')].map((item) =>
       [item.textContent, item.getAttribute('aria-disabled') === 'true'])`,
  );
}

/** The text of a table row, cell by cell. */
function rowText(app: App, selector: string): Promise<string> {
  return app.driver.executeScript<string>(
    `return [...document.querySelector(arguments[0]).cells].map((cell) => cell.textContent).join(' | ')`,
    selector,
  );
}

/** Confirms the open dialog once its message names `number`. */
async function confirmDialog(app: App, number: string): Promise<void> {
  await untilPageSays(
    app,
    "return document.querySelector('.dialog-message')?.textContent.includes(arguments[0]) ?? false",
    number,
  );
  await clickOn(app, '.dialog .widget-button-primary');
  await app.driver.wait(async () => (await app.driver.findElements(By.css('.dialog'))).length === 0, WAIT_MS);
}

describe('the sales chain and the portfolio', () => {
  let app: App;
  const year = new Date().getFullYear();
  const query = (sql: string): Row[] => app.profile.query(sql);

  beforeAll(async () => {
    app = await App.prepare();
    await app.launch();
    await app.driver.executeScript("localStorage.setItem('active_workspace_id', arguments[0])", WORKSPACE);
    await app.completeSetup();
    expect(await app.invoke('plugin:sql|load', { db: DB })).toEqual({ ok: true, value: DB });
    for (const [sql, values] of SEED) {
      expect(await app.invoke('plugin:sql|execute', { db: DB, query: sql, values })).toMatchObject({
        ok: true,
      });
    }
  });
  afterAll(async () => {
    await app?.close();
  });

  /** Creates a quote of `quantity` × Huile de table 5 L through its form; returns its number. */
  async function createQuote(quantity: number): Promise<string> {
    await openSection(app, 'Quotes');
    await (await find(app, '[data-screen="quotes"] [data-action="add"]')).click();
    const numberField = await find(app, '[data-field="number"]');
    await app.driver.wait(async () => (await numberField.getAttribute('value')) !== '', WAIT_MS);
    const number = (await numberField.getAttribute('value')) ?? '';
    await choose(app, '.doc-fields .doc-field:nth-child(2) .select-button', 'Épicerie Baraka');
    await choose(app, '.doc-line[data-line="0"] .select-button', 'Huile de table 5 L');
    await typeOver(await find(app, '.doc-line[data-line="0"] [data-field="quantity"]'), String(quantity));
    await app.driver.executeScript('document.querySelector(\'[data-action="save"]\').click()');
    await find(app, `[data-document="${number}"]`);
    return number;
  }

  it('makes a quote a delivery note, then the delivery note an invoice', async () => {
    const quote = await createQuote(10);
    expect(quote).toBe(`DEV-${year}-0001`);
    expect(await menuOf(app, `[data-document="${quote}"]`)).toEqual([
      ['Voir le document', false],
      ['Convertir en BL', false],
      ['Convertir en Facture', false],
      ['Modifier', false],
      ['Supprimer', false],
    ]);
    await chooseAction(app, 'quote-to-delivery-note');
    await confirmDialog(app, `BL-${year}-0001`);
    await eventually(
      () => query(`SELECT status FROM invoices WHERE invoice_number = '${quote}'`),
      [{ status: 'CONVERTED' }],
    );
    const [note] = query(
      `SELECT n.title, n.total, n.converted_from_id = q.id AS linked, n.status FROM invoices n, invoices q
        WHERE n.invoice_number = 'BL-${year}-0001' AND q.invoice_number = '${quote}'`,
    );
    expect(note).toEqual({
      title: `Bon de Livraison converted from Quote ${quote}`,
      total: 480,
      linked: 1,
      status: 'DRAFT',
    });
    // Converted, the quote can be looked at and deleted, no longer converted or edited.
    await app.driver.wait(
      async () => (await (await find(app, `[data-document="${quote}"]`)).getText()).includes('CONVERTED'),
      WAIT_MS,
    );
    expect(await menuOf(app, `[data-document="${quote}"]`)).toEqual([
      ['Voir le document', false],
      ['Convertir en BL', true],
      ['Convertir en Facture', true],
      ['Modifier', true],
      ['Supprimer', false],
    ]);
    await app.driver.actions().sendKeys(Key.ESCAPE).perform();

    await openSection(app, 'Delivery Notes');
    const noteRow = await find(app, `[data-document="BL-${year}-0001"]`);
    expect(await noteRow.getText()).toContain('Non assigné');
    await menuOf(app, `[data-document="BL-${year}-0001"]`);
    await chooseAction(app, 'delivery-note-to-invoice');
    await confirmDialog(app, `FAC-${year}-0001`);
    await eventually(
      () =>
        query(
          `SELECT i.title, i.total, i.document_type, n.status AS note_status, q.status AS quote_status
             FROM invoices i JOIN invoices n ON n.id = i.converted_from_id JOIN invoices q ON q.id = n.converted_from_id
            WHERE i.invoice_number = 'FAC-${year}-0001'`,
        ),
      [
        {
          title: `Invoice converted from BL BL-${year}-0001`,
          total: 480,
          document_type: 'FACTURE',
          note_status: 'CONVERTED',
          quote_status: 'CONVERTED',
        },
      ],
    );
    expect(query('SELECT COUNT(*) AS n FROM payments')).toEqual([{ n: 0 }]);
  });

  it('makes a quote an invoice with one pending cheque that follows its edited total', async () => {
    const quote = await createQuote(5);
    await menuOf(app, `[data-document="${quote}"]`);
    await chooseAction(app, 'quote-to-invoice');
    await confirmDialog(app, `FAC-${year}-0002`);
    await eventually(
      () =>
        query(
          `SELECT p.amount, p.method, p.status, p.deposit_status, i.title FROM payments p JOIN invoices i ON i.id = p.invoice_id`,
        ),
      [
        {
          amount: 240,
          method: 'CHECK',
          status: 'PENDING',
          deposit_status: null,
          title: `Facture converted from Quote ${quote}`,
        },
      ],
    );

    // The invoice is edited: 8 instead of 5 → 320.00 HT, 384.00 TTC.
    await openSection(app, 'Invoices');
    await menuOf(app, `[data-document="FAC-${year}-0002"]`);
    await chooseAction(app, 'edit');
    const quantity = '.doc-line[data-line="0"] [data-field="quantity"]';
    await untilPageSays(app, 'return document.querySelector(arguments[0])?.value === "5"', quantity);
    await typeOver(await find(app, quantity), '8');
    await app.driver.executeScript('document.querySelector(\'[data-action="save"]\').click()');
    await eventually(() => query('SELECT amount, is_dirty FROM payments'), [{ amount: 384, is_dirty: 1 }]);
  });

  it('moves that cheque through the portfolio until it is collected', async () => {
    const [{ id }] = query('SELECT id FROM payments') as [{ id: string }];
    const row = `[data-payment="${id}"]`;
    await openSection(app, 'Portefeuille');
    await find(app, row);
    const total = (status: string) =>
      app.driver.executeScript<string>(
        `return document.querySelector('[data-total="${status}"] strong').textContent`,
      );
    expect(await total('PORTEFEUILLE')).toBe('MAD 384,00');
    expect((await menuOf(app, row)).map(([label]) => label)).toEqual([
      "Remettre à l'encaissement",
      "Confirmer l'Encaissement",
      'Déclarer comme Impayé',
      'Voir la facture',
      'Saisir les détails…',
    ]);
    await chooseAction(app, 'submit');
    await eventually(
      () => query('SELECT deposit_status FROM payments'),
      [{ deposit_status: 'REMIS_ENCAISSEMENT' }],
    );
    await eventually(() => total('REMIS_ENCAISSEMENT'), 'MAD 384,00');
    expect(await total('PORTEFEUILLE')).toBe('MAD 0,00');

    expect((await menuOf(app, row)).map(([label]) => label)).toEqual([
      "Confirmer l'Encaissement",
      'Déclarer comme Impayé',
      'Voir la facture',
      'Saisir les détails…',
    ]);
    await chooseAction(app, 'collect');
    await eventually(
      () => query('SELECT deposit_status, is_dirty FROM payments'),
      [{ deposit_status: 'ENCAISSE', is_dirty: 1 }],
    );
    await eventually(() => total('ENCAISSE'), 'MAD 384,00');
    expect((await menuOf(app, row)).map(([label]) => label)).toEqual([
      'Voir la facture',
      'Saisir les détails…',
    ]);

    // "Voir la facture" shows the invoice in its list.
    await chooseAction(app, 'view-invoice');
    await find(app, `[data-screen="invoices"] [id="invoice-row-FAC-${year}-0002"].is-highlighted`);
  });

  it('shows a bill overdue once its details, entered at the desk, give a date that has passed', async () => {
    await app.invoke('plugin:sql|execute', {
      db: DB,
      query: `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, created_at, updated_at)
              SELECT 'pay-bill', id, client_id, 'user-e2e', $1, 1200, 'TRAITE', datetime('now'), datetime('now')
                FROM invoices WHERE invoice_number = $2`,
      values: [WORKSPACE, `FAC-${year}-0001`],
    });
    await openSection(app, 'Dashboard');
    await openSection(app, 'Portefeuille');
    await (await find(app, '.portfolio-tab[data-tab="TRAITE"]')).click();
    const row = '[data-payment="pay-bill"]';
    await find(app, row);
    expect(await rowText(app, row)).toContain('Effet N/A');
    await menuOf(app, row);
    await chooseAction(app, 'edit');
    // The panel slides in; its fields take keys once it stands still.
    const panel = await find(app, '.sidepanel');
    await app.driver.wait(until.elementIsVisible(panel), WAIT_MS);
    await settled(app, panel);

    await typeOver(
      await find(app, '[data-form="instrument-details"] [data-field="chequeNumber"]'),
      '  LC-778812 ',
    );
    await typeOver(await find(app, '[data-form="instrument-details"] [data-field="bankName"]'), 'CIH Bank');
    await typeOver(
      await find(app, '[data-form="instrument-details"] [data-field="drawerName"]'),
      'Épicerie Baraka',
    );
    // The first day of last month: a date that has passed.
    await (await find(app, '[data-form="instrument-details"] .datepicker-button')).click();
    await (await find(app, '.datepicker-nav[aria-label="Previous month"]')).click();
    await (await find(app, '.datepicker-grid button')).click();
    await (await find(app, '[data-form="instrument-details"] [data-action="save"]')).click();

    const lastMonth = new Date(new Date().getFullYear(), new Date().getMonth() - 1, 1);
    const expectedDate = `${lastMonth.getFullYear()}-${String(lastMonth.getMonth() + 1).padStart(2, '0')}-01`;
    await eventually(
      () =>
        query(
          "SELECT cheque_number, bank_name, drawer_name, due_date, is_dirty FROM payments WHERE id = 'pay-bill'",
        ),
      [
        {
          cheque_number: 'LC-778812',
          bank_name: 'CIH Bank',
          drawer_name: 'Épicerie Baraka',
          due_date: expectedDate,
          is_dirty: 1,
        },
      ],
    );
    const shown = await find(app, `${row} [data-overdue="true"]`);
    expect(await shown.getText()).toBe('Retard Loi 71.24');
    expect(await rowText(app, row)).toContain('LC-778812');
  });
});
