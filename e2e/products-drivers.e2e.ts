// Journeys through the product catalogue and the drivers list on the real app: creating a product and
// finding it again, a scanned code filling the catalogue's search, and creating a driver whose form keeps
// its values across closing.

import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App } from './support/app';
import { eventually, find, openSection, textOf, typeOver } from './support/page';

const WORKSPACE = 'ws-e2e';
const DB = 'sqlite:local_erp.db';

function valueOf(app: App, selector: string): Promise<string | null> {
  return app.driver.executeScript<string | null>(
    'const element = document.querySelector(arguments[0]); return element ? element.value : null',
    selector,
  );
}

/** The cells' texts of the rows of the visible table. */
function tableRows(app: App): Promise<string[][]> {
  return app.driver.executeScript<string[][]>(
    `return [...document.querySelectorAll('.ui-table tbody tr')]
       .map((row) => [...row.querySelectorAll('td')].map((cell) => cell.textContent))`,
  );
}

/** Opens the list of `section` and waits for its screen. */
async function openList(app: App, section: 'Products' | 'Drivers'): Promise<void> {
  await openSection(app, section);
  await find(app, section === 'Products' ? '.products-screen' : '.drivers-screen');
}

describe('products and drivers', () => {
  let app: App;

  beforeAll(async () => {
    app = await App.prepare();
    try {
      await app.launch();
      await app.driver.executeScript(
        'localStorage.setItem(arguments[0], arguments[1])',
        'active_workspace_id',
        WORKSPACE,
      );
      await app.completeSetup();
      expect(await app.waitForPage()).toBe('main');
      // New rows belong to the active workspace, whose row the first-run setup would have written.
      expect(await app.invoke('plugin:sql|load', { db: DB })).toEqual({ ok: true, value: DB });
      const insert = await app.invoke('plugin:sql|execute', {
        db: DB,
        query:
          "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ($1, 'E2E', datetime('now'), datetime('now'))",
        values: [WORKSPACE],
      });
      expect(insert.ok).toBe(true);
    } catch (failure) {
      await app.close();
      throw failure;
    }
  });
  afterAll(async () => {
    await app?.close();
  });

  it('creates a product from the proposed form and finds it by a lower-case part of its SKU', async () => {
    await openList(app, 'Products');
    await app.driver.findElement(By.css('.products-screen .ui-header button')).click();

    const field = (name: string) => find(app, `.product-form input[name="${name}"]`);
    expect(await valueOf(app, '.product-form input[name="sku"]')).toMatch(/^PROD-\d{6}$/);
    expect(await valueOf(app, '.product-form input[name="unit"]')).toBe('pièce');
    expect(await valueOf(app, '.product-form input[name="stock"]')).toBe('0');
    expect(await textOf(app, '.product-form .select-button')).toBe('20% (Normal)');

    await typeOver(await field('sku'), 'HUIL-OLIV-E2E');
    await (await field('designation')).sendKeys("Huile d'Olive 1 Litre");
    await (await field('price')).sendKeys('45.5');
    // Focusing a stock of 0 empties it, so the typed number is not appended to the 0.
    await (await field('stock')).click();
    await eventually(() => valueOf(app, '.product-form input[name="stock"]'), '');
    await (await field('stock')).sendKeys('2.7');
    await app.driver.findElement(By.css('.product-form button[type="submit"]')).click();

    await find(app, '.products-screen .ui-table');
    await (await app.driver.findElement(By.css('.products-screen input[type="search"]'))).sendKeys('oliv-e2');
    await eventually(
      () => tableRows(app),
      [['HUIL-OLIV-E2E', "Huile d'Olive 1 Litre", 'MAD 45.50', '20%', '2 pièce', 'Actif', '']],
    );
    expect(await textOf(app, '.products-screen th:nth-child(4)')).toBe('TVA ({rate}%)');

    const stored = app.profile.query(
      "SELECT id, workspace_id, base_price_ht, vat_rate, unit, stock, is_active, is_dirty FROM products WHERE sku = 'HUIL-OLIV-E2E'",
    );
    expect(stored).toEqual([
      {
        id: expect.stringMatching(/^prod-\d{13}$/) as unknown,
        workspace_id: WORKSPACE,
        base_price_ht: 45.5,
        vat_rate: 0.2,
        unit: 'pièce',
        stock: 2,
        is_active: 1,
        is_dirty: 1,
      },
    ]);
  });

  it('fills the search field with each scanned code, also the same code scanned again', async () => {
    await openList(app, 'Products');
    const search = app.driver.findElement(By.css('.products-screen input[type="search"]'));
    const searchText = () => valueOf(app, '.products-screen input[type="search"]');

    for (let scan = 0; scan < 2; scan++) {
      // A person's typing first: keys far apart, which the scanner detector leaves alone.
      await typeOver(search, '');
      let typing = app.driver.actions();
      for (const character of 'xyz') typing = typing.sendKeys(character).pause(60);
      await typing.perform();
      await eventually(searchText, 'xyz');
      await eventually(
        () => tableRows(app),
        [['Aucun produit trouvé dans le cache de la base de données locale.']],
      );

      await app.scan('HUIL-OLIV-E2E');
      await eventually(searchText, 'HUIL-OLIV-E2E');
      // The database filters: the rows follow the field once its answer is in.
      await eventually(async () => (await tableRows(app)).map((row) => row[0]), ['HUIL-OLIV-E2E']);
    }
  });

  it('creates a driver with a phone of spaces, the form keeping its values when closed', async () => {
    await openList(app, 'Drivers');
    await app.driver.findElement(By.css('.drivers-screen .ui-header button')).click();
    const field = (name: string) => find(app, `.driver-form input[name="${name}"]`);
    await (await field('name')).sendKeys('Karim Bennani');
    await (await field('phone')).sendKeys('   ');
    await (await field('licensePlate')).sendKeys('12-A-3456');

    // Cancel returns to the list; reopening shows what was typed.
    await app.driver
      .findElement(By.xpath("//form[contains(@class,'driver-form')]//button[.='Annuler']"))
      .click();
    await find(app, '.drivers-screen .ui-table');
    await app.driver.findElement(By.css('.drivers-screen .ui-header button')).click();
    expect(
      await app.driver.executeScript<string[]>(
        "return [...document.querySelectorAll('.driver-form input')].map((input) => input.value)",
      ),
    ).toEqual(['Karim Bennani', '   ', '12-A-3456']);

    await app.driver.findElement(By.css('.driver-form button[type="submit"]')).click();
    await find(app, '.drivers-screen .ui-table');
    await (await app.driver.findElement(By.css('.drivers-screen input[type="search"]'))).sendKeys('a-34');
    await eventually(() => tableRows(app), [['Karim Bennani', '   ', '12-A-3456', 'Actif']]);

    expect(
      app.profile.query(
        "SELECT id, workspace_id, phone, is_active, is_dirty FROM livreurs WHERE name = 'Karim Bennani'",
      ),
    ).toEqual([
      {
        id: expect.stringMatching(/^driver-\d{13}$/) as unknown,
        workspace_id: WORKSPACE,
        phone: '   ',
        is_active: 1,
        is_dirty: 1,
      },
    ]);

    // A successful save empties the form.
    await app.driver.findElement(By.css('.drivers-screen .ui-header button')).click();
    expect(
      await app.driver.executeScript<string[]>(
        "return [...document.querySelectorAll('.driver-form input')].map((input) => input.value)",
      ),
    ).toEqual(['', '', '']);
  });
});
