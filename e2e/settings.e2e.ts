// Journeys through the settings section: the receipt printer found and kept on first opening, a test page
// that reaches a (stand-in) network receipt printer through the real print scheduler, a profile saved
// without touching the stored password, and the company form's number-only fields and failed save.

import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { testReceipt } from '../ui/printing/receipts';
import { App } from './support/app';
import { eventually, textOf } from './support/page';
import { FakeReceiptPrinter, PrintQueue, schedulerRunning } from './support/receiptPrinter';

const PRINTER_DESCRIPTION = 'EPSON TM-T20 Receipt';
const STORED_HASH = 'pbkdf2-sha256$600000$c2FsdC1zZWVkZWQtMTY=$aGFzaC1vZi10aGUtc2VlZGVkLXBhc3N3b3JkLTMyYg==';
const ISO_FORM = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;

function setting(app: App, key: string): Promise<string | null> {
  return app.driver.executeScript<string | null>('return localStorage.getItem(arguments[0])', key);
}

async function openTab(app: App, tab: 'profile' | 'company' | 'printer'): Promise<void> {
  await app.driver.findElement(By.css(`[data-settings-tab="${tab}"]`)).click();
  expect(
    await app.driver.findElement(By.css(`[data-settings-tab="${tab}"]`)).getAttribute('aria-selected'),
  ).toBe('true');
}

describe.skipIf(!schedulerRunning())('the settings section', () => {
  let printer: FakeReceiptPrinter;
  let queue: PrintQueue | undefined;
  let app: App | undefined;

  beforeAll(async () => {
    printer = await FakeReceiptPrinter.start();
    queue = PrintQueue.create(printer.port, PRINTER_DESCRIPTION);
    app = await App.start();
    await app.completeSetup();
    // A signed-in user as the first-run setup leaves one, with a password hash from the cloud account.
    // The page may not have opened the database yet; a second load of the same URL is harmless.
    await app.invoke('plugin:sql|load', { db: 'sqlite:local_erp.db' });
    const seeded = await app.invoke('plugin:sql|execute', {
      db: 'sqlite:local_erp.db',
      query: `INSERT INTO users (id, name, email, password, is_dirty, created_at, updated_at)
              VALUES ($1, $2, $3, $4, 0, datetime('now'), datetime('now'))`,
      values: ['user-7f3a9c21-e2e', 'Amina Berrada', 'amina@atlas-negoce.ma', STORED_HASH],
    });
    expect(seeded).toEqual({ ok: true, value: [1, 1] });
    await app.driver.findElement(By.css('.nav-entry[data-section="Settings"]')).click();
  });
  afterAll(async () => {
    try {
      await app?.close();
    } finally {
      queue?.remove();
      await printer?.close();
    }
  });

  it('selects and stores the receipt printer the scheduler lists, when none was chosen', async () => {
    const current = app as App;
    await eventually(() => setting(current, 'printer:receipt_name'), PRINTER_DESCRIPTION);
    // Only the name is stored: the width stays unset until the user picks one.
    expect(await setting(current, 'printer:receipt_width')).toBeNull();
    await openTab(current, 'printer');
    await eventually(
      async () => (await textOf(current, '[data-settings-form="printer"]'))?.includes(queue?.name ?? '?'),
      true,
    );
  });

  it('prints the 58 mm test page, byte for byte, on the chosen printer', async () => {
    const current = app as App;
    await current.driver.findElement(By.css('[data-paper-width="58"]')).click();
    expect(await setting(current, 'printer:receipt_width')).toBe('58');
    expect(await setting(current, 'printer:receipt_name')).toBe(PRINTER_DESCRIPTION);
    expect(
      await current.driver.findElement(By.css('[data-paper-width="58"]')).getAttribute('aria-pressed'),
    ).toBe('true');

    const now = new Date();
    await current.driver.findElement(By.css('[data-test-print]')).click();
    await eventually(() => textOf(current, '[data-settings-success]'), 'Test print job submitted!');
    const received = await printer.job(1);

    // The page writes the date in the web view's own short form; build the expected page with it.
    const pageDate = await current.driver.executeScript<string>(
      'return new Date(arguments[0]).toLocaleDateString()',
      now.getTime(),
    );
    const expected = Buffer.from(testReceipt(PRINTER_DESCRIPTION, 58, now)).toString('latin1');
    const withPageDate = expected.replace(`Date: ${now.toLocaleDateString()}\n`, `Date: ${pageDate}\n`);
    expect(received.toString('latin1')).toBe(withPageDate);
    expect(received.toString('latin1')).toContain(`${'-'.repeat(32)}\n`);
    expect(received.toString('latin1')).not.toContain('-'.repeat(33));
  });

  it('saves the profile with an empty password field and keeps the stored hash', async () => {
    const current = app as App;
    await openTab(current, 'profile');
    const form = '[data-settings-form="profile"]';
    const name = current.driver.findElement(By.css(`${form} input[name="name"]`));
    await eventually(() => name.getAttribute('value'), 'Amina Berrada');
    expect(await textOf(current, '[data-user-id-badge]')).toBe('ID: USER-7F3');

    await name.clear();
    await name.sendKeys('Amina El Idrissi');
    await current.driver.findElement(By.css(`${form} button[type="submit"]`)).click();
    await eventually(() => textOf(current, '[data-settings-success]'), 'User profile updated successfully!');

    const rows = current.profile.query<{
      name: string;
      password: string;
      is_dirty: number;
      updated_at: string;
    }>('SELECT name, password, is_dirty, updated_at FROM users');
    expect(rows).toHaveLength(1);
    expect(rows[0]).toMatchObject({ name: 'Amina El Idrissi', password: STORED_HASH, is_dirty: 0 });
    expect(rows[0]?.updated_at).toMatch(ISO_FORM);
    expect(
      await current.driver.findElement(By.css(`${form} input[name="password"]`)).getAttribute('value'),
    ).toBe('');
  });

  it('keeps only the digits typed into ICE, and reports a save with no company row without writing', async () => {
    const current = app as App;
    await openTab(current, 'company');
    const form = '[data-settings-form="company"]';
    const ice = current.driver.findElement(By.css(`${form} input[name="ice"]`));
    await ice.sendKeys('ab12-cd34');
    expect(await ice.getAttribute('value')).toBe('1234');
    await ice.sendKeys('567890123456789');
    expect(await ice.getAttribute('value')).toBe('123456789012345');

    // The workspace of a machine that never signed in has no row: nothing may be claimed as saved.
    await current.driver.findElement(By.css(`${form} input[name="name"]`)).sendKeys('Atlas Négoce');
    await current.driver.findElement(By.css(`${form} button[type="submit"]`)).click();
    await eventually(
      async () => (await textOf(current, '[data-settings-error]'))?.includes('nothing was saved') ?? false,
      true,
    );
    expect(await textOf(current, '[data-settings-success]')).toBeNull();
    expect(await ice.getAttribute('value')).toBe('123456789012345');
    expect(current.profile.query('SELECT id FROM workspaces')).toEqual([]);
  });
});
