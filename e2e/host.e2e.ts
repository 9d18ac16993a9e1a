// Journeys through the host itself: the window, the database it creates, the settings it keeps, the
// pages it serves, the commands it refuses and the links it hands to the desktop.

import { existsSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';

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

  describe('what a hostile or broken page asks for', () => {
    // A foreign site on this machine that counts every request: "loads nothing" means it is never asked.
    let foreign: Server;
    let foreignUrl: string;
    let requests = 0;

    beforeAll(async () => {
      foreign = createServer((_request, response) => {
        requests++;
        response.end('<html><body>foreign</body></html>');
      });
      await new Promise<void>((resolve) => foreign.listen(0, '127.0.0.1', resolve));
      foreignUrl = `http://127.0.0.1:${(foreign.address() as AddressInfo).port}/`;
    });
    afterAll(() => new Promise<void>((resolve) => foreign.close(() => resolve())));

    it.each([
      ['the location', 'window.location.href = url;'],
      ['a frame', "const f = document.createElement('iframe'); f.src = url; document.body.append(f);"],
      ['a new window', 'window.open(url);'],
      [
        'a form',
        "const f = document.createElement('form'); f.method = 'post'; f.action = url; document.body.append(f); f.submit();",
      ],
      [
        'a meta refresh',
        "const m = document.createElement('meta'); m.httpEquiv = 'refresh'; m.content = '0;url=' + url; document.head.append(m);",
      ],
    ])('a foreign origin through %s loads nothing', async (_how, script) => {
      await app.driver.get(`${APP_ORIGIN}/`);
      await app.waitForPage();
      requests = 0;
      await app.driver.executeScript(
        `window.__stillHere = true; const url = arguments[0]; ${script}`,
        foreignUrl,
      );
      // Anything the engine would load would have been asked for by now; the page is still the app's.
      await new Promise((r) => setTimeout(r, 1_500));
      expect(requests).toBe(0);
      expect(await app.driver.getCurrentUrl()).toBe(`${APP_ORIGIN}/`);
      expect(await app.driver.executeScript('return window.__stillHere === true')).toBe(true);
      expect(await app.invoke('plugin:window|is_decorated')).toEqual({ ok: true, value: false });
    });

    it.each([
      'javascript:alert(document.cookie)',
      'file:///etc/passwd',
      'smb://server/share',
      ' https://example.com/',
      'https://zellivant.com@evil.example/',
    ])('the opener refuses %j and the desktop is not asked', async (url) => {
      await app.driver.get(`${APP_ORIGIN}/`);
      await app.waitForPage();
      writeFileSync(app.profile.openedUrls, '');
      expect(await app.invoke('plugin:opener|open_url', { url })).toEqual({
        ok: false,
        error: `not allowed to open url: ${url}`,
      });
      expect(readFileSync(app.profile.openedUrls, 'utf8')).toBe('');
    });

    it.each([
      ['ATTACH', "ATTACH DATABASE 'elsewhere.db' AS other", /too many attached databases/],
      ['VACUUM INTO', "VACUUM INTO 'copy.db'", /too many attached databases|not authorized|cannot VACUUM/],
      ['load_extension', "SELECT load_extension('libelsewhere')", /not authorized/],
      ['two statements', 'SELECT 1; DELETE FROM clients', /exactly one statement/],
    ])('the SQL bridge refuses %s', async (_what, query, error) => {
      await app.driver.get(`${APP_ORIGIN}/`);
      await app.waitForPage();
      const db = 'sqlite:local_erp.db';
      expect(await app.invoke('plugin:sql|load', { db })).toEqual({ ok: true, value: db });
      const reply = await app.invoke('plugin:sql|execute', { db, query, values: [] });
      expect(reply.ok ? 'succeeded' : reply.error).toMatch(error);
      expect(existsSync(app.profile.database.replace(/local_erp\.db$/, 'copy.db'))).toBe(false);
    });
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
