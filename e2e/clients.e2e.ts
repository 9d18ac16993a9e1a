// Journeys through the Clients and Sales representatives sections of the real app: a client created,
// edited, viewed and deleted (gone from the list, still in the file until synchronisation), a refusal by
// the database shown in the form, and a representative created with a fractional rate and assigned.

import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App } from './support/app';
import { chooseAction, eventually, openSection, WAIT_MS, waitUntil } from './support/page';

const DB = 'sqlite:local_erp.db';

describe('clients and sales representatives', () => {
  let app: App;

  const texts = (selector: string) =>
    app.driver.executeScript<string[]>(
      'return [...document.querySelectorAll(arguments[0])].map((element) => element.textContent.trim())',
      selector,
    );
  const find = (selector: string) => app.driver.findElement(By.css(selector));

  async function sql(query: string, values: unknown[] = []): Promise<void> {
    const reply = await app.invoke('plugin:sql|execute', { db: DB, query, values });
    expect(reply).toMatchObject({ ok: true });
  }

  async function openList(section: 'Clients' | 'Commerciaux'): Promise<void> {
    await openSection(app, section);
    const screen = section === 'Clients' ? 'clients' : 'commerciaux';
    await app.driver.wait(
      async () => (await app.driver.findElements(By.css(`[data-screen="${screen}"]`))).length > 0,
      WAIT_MS,
    );
  }

  async function fill(name: string, value: string): Promise<void> {
    const input = await find(`form [name="${name}"]`);
    await input.clear();
    if (value !== '') await input.sendKeys(value);
  }

  async function submitForm(): Promise<void> {
    await find('form button[type="submit"]').click();
  }

  /** Clicks the first element matching `selector` whose text is `text`, waiting for it to appear. */
  async function clickText(selector: string, text: string): Promise<void> {
    let clicked = false;
    await waitUntil(() =>
      app.driver
        .executeScript<boolean>(
          `const match = [...document.querySelectorAll(arguments[0])]
           .find((element) => element.textContent.trim() === arguments[1]);
         if (match) match.click();
         return match !== undefined;`,
          selector,
          text,
        )
        .then((found) => (clicked = found)),
    );
    if (!clicked) throw new Error(`nothing to click: ${selector} "${text}"`);
  }

  /** Opens the row menu of the list row whose name is `name` and picks the entry `action` (its `data-action`). */
  async function rowAction(name: string, action: string): Promise<void> {
    let opened = false;
    await waitUntil(() =>
      app.driver
        .executeScript<boolean>(
          `const row = [...document.querySelectorAll('tbody tr')]
           .find((element) => element.querySelector('.client-name, .commercial-name')?.textContent === arguments[0]);
         row?.querySelector('.rowmenu-button')?.click();
         return row !== undefined;`,
          name,
        )
        .then((found) => (opened = found)),
    );
    if (!opened) throw new Error(`no row for ${name}`);
    await chooseAction(app, action);
  }

  beforeAll(async () => {
    app = await App.start();
    try {
      await app.completeSetup();
      expect(await app.waitForPage()).toBe('main');
      // A client names an existing user and workspace; the first sign-in would have stored both.
      await app.invoke('plugin:sql|load', { db: DB });
      await sql(
        "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('default_workspace', 'Atlas', datetime('now'), datetime('now'))",
      );
      await sql(
        "INSERT INTO users (id, email, created_at, updated_at) VALUES ('user-1', 'amina@example.ma', datetime('now'), datetime('now'))",
      );
    } catch (failure) {
      await app.close();
      throw failure;
    }
  });
  afterAll(async () => {
    await app?.close();
  });

  it('creates, edits, views and deletes a client', async () => {
    await openList('Clients');
    await eventually(
      () => texts('tbody td'),
      ['Aucun client trouvé dans le cache de la base de données locale.'],
    );

    await find('[data-action="add-client"]').click();
    expect(await find('form [name="city"]').getAttribute('value')).toBe('Casablanca');
    await fill('name', 'Atlas Négoce');
    await fill('ice', '001524871000042');
    await fill('email', 'achat@atlas.ma');
    await fill('address', '45 Bd de Paris');
    await submitForm();

    await eventually(() => texts('tbody .client-name'), ['Atlas Négoce']);
    expect(await texts('tbody tr td')).toEqual([
      'Atlas Négoce',
      '001524871000042',
      'N/A',
      'Casablanca',
      'Actif',
      '',
    ]);
    const [created] = app.profile.query<Record<string, unknown>>(
      'SELECT id, user_id, workspace_id, status, is_dirty, phone, created_at, updated_at FROM clients',
    );
    expect(created).toMatchObject({
      user_id: 'user-1',
      workspace_id: 'default_workspace',
      status: 'ACTIVE',
      is_dirty: 1,
      phone: '',
    });
    expect(created?.id).toMatch(/^client-\d+$/);

    await rowAction('Atlas Négoce', 'edit');
    expect(await find('form [name="email"]').getAttribute('value')).toBe('achat@atlas.ma');
    await fill('phone', '+212 522 000 111');
    await submitForm();
    await eventually(() => texts('tbody tr td:nth-child(3)'), ['+212 522 000 111']);

    await rowAction('Atlas Négoce', 'view');
    let panelText = '';
    await waitUntil(async () => {
      panelText = (await texts('.sidepanel .client-details')).join('');
      return panelText !== '';
    });
    expect(panelText).toContain('ICE: 001524871000042');
    expect(panelText).toContain('45 Bd de Paris');
    expect(panelText).toContain('+212 522 000 111');
    // Clicked through the page: WebDriver counts the panel as not interactable while it slides in.
    await clickText('.sidepanel .ui-form-actions button', 'Fermer');
    await eventually(async () => (await app.driver.findElements(By.css('.sidepanel'))).length, 0);

    await rowAction('Atlas Négoce', 'delete');
    await eventually(
      () => texts('.dialog-message'),
      ['Êtes-vous sûr de vouloir supprimer le client "Atlas Négoce" ? Cette action est irréversible.'],
    );
    await clickText('.dialog .widget-button-danger', 'Supprimer');

    await eventually(
      () => texts('tbody td'),
      ['Aucun client trouvé dans le cache de la base de données locale.'],
    );
    const rows = app.profile.query<{ deleted_at: string | null; is_dirty: number }>(
      'SELECT deleted_at, is_dirty FROM clients',
    );
    expect(rows).toHaveLength(1);
    expect(rows[0]?.deleted_at).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
    expect(rows[0]?.is_dirty).toBe(1);
  });

  it('keeps the form and what was typed when the database refuses a second client without e-mail', async () => {
    await openList('Clients');
    await find('[data-action="add-client"]').click();
    await fill('name', 'Bab Souk');
    await submitForm();
    await eventually(() => texts('tbody .client-name'), ['Bab Souk']);

    await find('[data-action="add-client"]').click();
    await fill('name', 'Rif Import');
    await submitForm();

    await eventually(() => texts('form .ui-banner'), ["Échec de l'enregistrement du client."]);
    expect(await find('form [name="name"]').getAttribute('value')).toBe('Rif Import');
    expect(app.profile.query('SELECT name FROM clients WHERE deleted_at IS NULL')).toEqual([
      { name: 'Bab Souk' },
    ]);
  });

  it('creates a representative at 12.5 % and assigns it to a client', async () => {
    await openList('Commerciaux');
    await find('[data-action="add-commercial"]').click();
    await fill('name', 'Karim Benali');
    await fill('ratePercent', '12.5');
    await submitForm();

    await eventually(() => texts('tbody .commercial-rate'), ['12.5%']);
    const [rep] = app.profile.query<{ id: string; commission_rate: number; is_active: number }>(
      'SELECT id, commission_rate, is_active FROM commerciaux',
    );
    expect(rep).toMatchObject({ commission_rate: 0.125, is_active: 1 });

    await openList('Clients');
    await rowAction('Bab Souk', 'edit');
    await find('form [role="combobox"]').click();
    const options = await texts('[role="option"]');
    expect(options).toEqual(['-- Aucun --', 'Karim Benali12.5%']);
    await clickText('[role="option"] .select-option-label', 'Karim Benali');
    await submitForm();

    await eventually(
      () => Promise.resolve(app.profile.query("SELECT commercial_id FROM clients WHERE name = 'Bab Souk'")),
      [{ commercial_id: rep?.id }],
    );
    await rowAction('Bab Souk', 'view');
    await eventually(
      () => texts('.sidepanel .client-details-commercial'),
      ['Commercial de vente : Karim Benali'],
    );
  });
});
