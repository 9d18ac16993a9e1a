// Journeys through the host itself: the window, the database it creates, the settings it keeps, the
// pages it serves, the commands it refuses and the links it hands to the desktop.

import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';

import { By, Key } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App, APP_ORIGIN, SHELL } from './support/app';

interface LedgerRow {
  version: number;
  success: number;
  installed_on: string;
}

function ledger(app: App): LedgerRow[] {
  return app.profile.query<LedgerRow>(
    'SELECT version, success, installed_on FROM migration_ledger ORDER BY version',
  );
}

describe('a first start on a fresh profile', () => {
  let app: App;
  let databaseBeforeStart: boolean;

  beforeAll(async () => {
    app = await App.prepare();
    databaseBeforeStart = existsSync(app.profile.database);
    await app.launch();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('creates and migrates the database when the page first asks for it, not before', async () => {
    expect(databaseBeforeStart).toBe(false);
    // The first-run screen reads nothing from the database.
    expect(await app.waitForPage()).toBe('setup');
    expect(existsSync(app.profile.database)).toBe(false);

    await app.completeSetup();

    expect(await app.waitForPage()).toBe('main');
    await app.driver.wait(() => existsSync(app.profile.database), 10_000);
    const rows = ledger(app);
    const built = readdirSync(new URL('../store/migrations', import.meta.url))
      .filter((name) => name.endsWith('.sql'))
      .map((name) => Number.parseInt(name, 10))
      .sort((a, b) => a - b);
    expect(rows.map((row) => row.version)).toEqual(built);
    expect(rows.every((row) => row.success === 1)).toBe(true);
  });

  it('keeps a local setting across a restart and does not migrate again', async () => {
    const before = ledger(app);
    await app.driver.executeScript("localStorage.setItem('zellivant-lang', 'en')");

    await app.restart();

    expect(await app.waitForPage()).toBe('main');
    expect(await app.driver.executeScript("return localStorage.getItem('zellivant-lang')")).toBe('en');
    expect(ledger(app)).toEqual(before);
  });
});

describe('the running app', () => {
  let app: App;

  beforeAll(async () => {
    app = await App.start();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('opens a 1280 × 800 window without system decorations', async () => {
    const rect = await app.driver.manage().window().getRect();
    expect({ width: rect.width, height: rect.height }).toEqual({ width: 1280, height: 800 });
    expect(await app.driver.executeScript('return [window.innerWidth, window.innerHeight]')).toEqual([
      1280, 800,
    ]);
    expect(await app.invoke('plugin:window|inner_size')).toEqual({
      ok: true,
      value: { width: 1280, height: 800 },
    });
    expect(await app.invoke('plugin:window|is_decorated')).toEqual({ ok: true, value: false });
    expect(await app.invoke('plugin:window|outer_size')).toEqual({
      ok: true,
      value: { width: 1280, height: 800 },
    });
    const monitors = await app.invoke('plugin:window|available_monitors');
    expect(monitors.ok && Array.isArray(monitors.value) && monitors.value.length > 0).toBe(true);
    expect(await app.invoke('plugin:app|version')).toEqual({ ok: true, value: '0.1.0' });
  });

  it.each([
    ['a deep route of the interface', '/invoices/42'],
    ['a script name missing from the build', '/assets/nope.js'],
    ['a directory-like path', '/clients/'],
  ])('serves the single page for %s', async (_what, path) => {
    await app.driver.get(APP_ORIGIN + path);
    expect(await app.waitForPage()).toBe('setup');
    expect(await app.driver.getCurrentUrl()).toBe(APP_ORIGIN + path);
    expect(await app.driver.getTitle()).toBe('Zellivant Desktop');
  });

  it.each([
    ['an update-service command', 'plugin:updater|check', {}],
    ['an update-service install', 'plugin:updater|download_and_install', {}],
    ['an SQL-looking command outside the list', 'plugin:sql|vacuum_into', { db: 'sqlite:local_erp.db' }],
    ['a window operation outside the list', 'plugin:window|set_decorations', { value: true }],
    ['a bare name nothing answers', 'delete_everything', {}],
  ])('refuses %s with an error and no effect', async (_what, cmd, args) => {
    await app.driver.get(`${APP_ORIGIN}/`);
    await app.waitForPage();
    expect(await app.invoke(cmd, args)).toEqual({ ok: false, error: `${cmd} not allowed on window main` });
    // The window is untouched and the bridge keeps serving.
    expect(await app.invoke('plugin:window|is_decorated')).toEqual({ ok: true, value: false });
  });

  describe('a web link in the page', () => {
    const target = 'https://example.com/path?q=1';

    async function showLink(): Promise<void> {
      await app.driver.get(`${APP_ORIGIN}/`);
      await app.waitForPage();
      writeFileSync(app.profile.openedUrls, '');
      // The marker is gone if the page is reloaded or replaced. The listener runs after the host's link
      // script (injected at document start), so it sees whether that script took the click.
      await app.driver.executeScript(
        `window.__stillHere = true;
         window.__clicksTaken = [];
         window.addEventListener('click', (event) => window.__clicksTaken.push(event.defaultPrevented));
         const link = document.createElement('a');
         link.id = 'ext';
         link.href = arguments[0];
         link.textContent = 'external';
         link.style.cssText = 'position:fixed;top:100px;left:100px;font-size:24px';
         document.body.append(link);`,
        target,
      );
    }

    async function openedUrls(atLeast: number): Promise<string[]> {
      const read = () =>
        readFileSync(app.profile.openedUrls, 'utf8')
          .split('\n')
          .filter((line) => line !== '');
      await app.driver.wait(() => read().length >= atLeast, 10_000).catch(() => undefined);
      // A second hand-over of the same click would arrive right after the first.
      await new Promise((r) => setTimeout(r, 1_000));
      return read();
    }

    async function clicksTakenByPageScript(): Promise<boolean[]> {
      return app.driver.executeScript<boolean[]>('return window.__clicksTaken');
    }

    async function expectPageStayed(): Promise<void> {
      expect(await app.driver.getCurrentUrl()).toBe(`${APP_ORIGIN}/`);
      expect(await app.driver.executeScript('return window.__stillHere === true')).toBe(true);
      expect(await app.driver.findElements(By.css(SHELL))).toHaveLength(1);
    }

    it.each([
      ['Ctrl', Key.CONTROL],
      ['Shift', Key.SHIFT],
    ])('with %s held goes to the desktop once and the page stays', async (_name, key) => {
      await showLink();
      const link = await app.driver.findElement(By.id('ext'));
      await app.driver.actions().keyDown(key).click(link).keyUp(key).perform();

      expect(await openedUrls(1)).toEqual([target]);
      expect(await clicksTakenByPageScript()).toEqual([true]);
      await expectPageStayed();
    });

    it('clicked plainly stays out of the view and goes to the desktop', async () => {
      await showLink();
      await app.driver.findElement(By.id('ext')).click();

      // The page script leaves a plain click alone; the view's navigation policy then refuses to leave
      // the app's origin and hands the address to the desktop instead.
      expect(await openedUrls(1)).toEqual([target]);
      expect(await clicksTakenByPageScript()).toEqual([false]);
      await expectPageStayed();
    });
  });
});
