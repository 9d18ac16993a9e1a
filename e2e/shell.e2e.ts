// Journeys through the interface frame: the workspace context on a fresh file, the language and theme
// the user picks, the command palette, the routing of scanned codes and the sign-out.

import { By, Key } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App, APP_ORIGIN, Profile } from './support/app';

const WAIT_MS = 10_000;

/** The text of the first element matching `selector`, or null when there is none. */
function textOf(app: App, selector: string): Promise<string | null> {
  return app.driver.executeScript<string | null>(
    'const element = document.querySelector(arguments[0]); return element ? element.textContent : null',
    selector,
  );
}

function setting(app: App, key: string): Promise<string | null> {
  return app.driver.executeScript<string | null>('return localStorage.getItem(arguments[0])', key);
}

function toastTexts(app: App): Promise<string[]> {
  return app.driver.executeScript<string[]>(
    "return [...document.querySelectorAll('.toaster .toast-text')].map((element) => element.textContent)",
  );
}

/** Polls `read` until it gives `expected`, then asserts on the last reading (so a miss shows what was there). */
async function eventually<T>(read: () => Promise<T>, expected: T): Promise<void> {
  let last: T | undefined;
  await waitUntil(async () => {
    last = await read();
    return JSON.stringify(last) === JSON.stringify(expected);
  });
  expect(last).toEqual(expected);
}

/** Gives up quietly after a while: the caller's assertion then reports what was seen. */
async function waitUntil(condition: () => Promise<boolean>): Promise<void> {
  const deadline = Date.now() + WAIT_MS;
  while (Date.now() < deadline) {
    if (await condition()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** A running app whose setup has completed, on a profile the caller may have prepared. */
async function startMain(profile?: Profile, settings: Record<string, string> = {}): Promise<App> {
  const app = await App.prepare(profile);
  try {
    await app.launch();
    await app.driver.executeScript(
      'for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value)',
      settings,
    );
    await app.completeSetup();
    expect(await app.waitForPage()).toBe('main');
  } catch (failure) {
    await app.close();
    throw failure;
  }
  return app;
}

async function pressCtrlK(app: App): Promise<void> {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
}

describe('the main layout on an empty database', () => {
  let app: App;

  beforeAll(async () => {
    app = await startMain();
  });
  afterAll(async () => {
    await app?.close();
  });

  async function freshPage(): Promise<void> {
    await app.driver.get(`${APP_ORIGIN}/`);
    expect(await app.waitForPage()).toBe('main');
    await eventually(() => textOf(app, '.section-title'), 'Tableau de bord');
  }

  it('shows the placeholder workspace and owner profile and writes no membership', async () => {
    await freshPage();

    await eventually(() => textOf(app, '.workspace-button .workspace-name'), 'Personal Workspace');
    await eventually(() => textOf(app, '.user-card .role-badge'), 'Propriétaire');
    const card = await app.driver.executeScript<Record<string, string | null>>(
      `const card = document.querySelector('.user-card');
       const text = (selector) => card.querySelector(selector)?.textContent ?? null;
       return { avatar: text('.user-avatar'), name: text('.user-name'), email: text('.user-email') };`,
    );
    expect(card).toEqual({ avatar: 'Z', name: 'Zellivant User', email: 'user@zellivant.local' });
    expect(await textOf(app, '.workspace-button .workspace-badge')).toBe('P');

    await app.driver.findElement(By.css('.workspace-button')).click();
    expect(await textOf(app, '.workspace-menu-count')).toBe('1 ACTIVE');
    const entries = await app.driver.executeScript<(string | null)[][]>(
      `return [...document.querySelectorAll('.workspace-menu [role="menuitemradio"]')].map((entry) => [
         entry.querySelector('.workspace-badge').textContent,
         entry.querySelector('.workspace-name').textContent,
         entry.getAttribute('aria-checked'),
       ])`,
    );
    expect(entries).toEqual([['P', 'Personal Workspace', 'true']]);

    // With no user to make its owner, the placeholder workspace gets no member row.
    const counts = app.profile.query<Record<string, number>>(
      `SELECT (SELECT COUNT(*) FROM workspaces) AS workspaces, (SELECT COUNT(*) FROM users) AS users,
              (SELECT COUNT(*) FROM workspace_members) AS members`,
    );
    expect(counts).toEqual([{ workspaces: 0, users: 0, members: 0 }]);
  });

  it('opens the palette with Ctrl+K and goes to Products with "/goto products"', async () => {
    await freshPage();

    await pressCtrlK(app);
    // The field takes the focus once the panel is on screen; the keys below go wherever the focus is.
    await eventually(
      () => app.driver.executeScript<string | null>('return document.activeElement?.className ?? null'),
      'palette-input',
    );
    expect(await app.driver.findElement(By.css('.palette-input')).getAttribute('placeholder')).toBe(
      'Tapez une commande (/new, /goto) ou recherchez...',
    );

    // Typed at a person's pace: a burst of characters followed by Enter is what a barcode scanner sends,
    // and the scanner detector would take that Enter for itself.
    let typing = app.driver.actions();
    for (const character of '/goto products') typing = typing.sendKeys(character).pause(60);
    await typing.perform();
    const shownItems = () =>
      app.driver.executeScript<[string | null, string | null][]>(
        `return [...document.querySelectorAll('.palette-item')]
           .map((item) => [item.dataset.itemId, item.getAttribute('aria-selected')])`,
      );
    await eventually(shownItems, [['nav-prod', 'true']]);

    await app.driver.actions().sendKeys(Key.ENTER).perform();

    await eventually(() => textOf(app, '.section-title'), 'Produits');
    expect(await app.driver.findElements(By.css('.palette-layer'))).toHaveLength(0);
    expect(await app.driver.findElement(By.css('main.content')).getAttribute('data-section')).toBe(
      'Products',
    );
    expect(
      await app.driver.findElement(By.css('.nav-entry[aria-current="page"]')).getAttribute('data-section'),
    ).toBe('Products');

    // The same keys close it again.
    await pressCtrlK(app);
    await app.driver.findElement(By.css('.palette-panel'));
    await pressCtrlK(app);
    await eventually(async () => (await app.driver.findElements(By.css('.palette-layer'))).length, 0);
  });

  it('routes a scan to Products with a toast, unless a document form is open to take it', async () => {
    await freshPage();
    // Records what the detector announced, so the second burst is only sent once the first has been seen.
    await app.driver.executeScript(
      `window.__scans = [];
       window.addEventListener('barcode-scanned', (event) => window.__scans.push(event.detail.barcode));
       const form = document.createElement('div');
       form.id = 'open-form';
       form.setAttribute('data-form-open', '');
       document.body.append(form);`,
    );
    const scans = () => app.driver.executeScript<string[]>('return window.__scans');

    await app.scan('FORM01');
    await eventually(scans, ['FORM01']);
    await app.driver.executeScript("document.getElementById('open-form').remove()");
    await app.scan('ABC123');
    await eventually(scans, ['FORM01', 'ABC123']);

    await eventually(() => textOf(app, '.section-title'), 'Produits');
    expect(await app.driver.findElement(By.css('main.content')).getAttribute('data-section')).toBe(
      'Products',
    );
    expect(await toastTexts(app)).toEqual(['SKU scanné: ABC123']);
  });

  // Last: it leaves the app on the setup screen.
  it('signs out to the setup screen in place, forgetting setup and workspace', async () => {
    await app.driver.executeScript("localStorage.setItem('active_workspace_id', 'default_workspace')");
    await freshPage();
    await app.driver.executeScript('window.__stillHere = true');

    await app.driver.findElement(By.css('.user-card button[title="Déconnexion"]')).click();

    await eventually(() => textOf(app, '[data-setup-state] h1'), 'Setup Zellivant Client');
    expect(await app.driver.findElements(By.css('.main-layout'))).toHaveLength(0);
    expect(await app.driver.executeScript('return window.__stillHere === true')).toBe(true);
    await eventually(() => toastTexts(app), ['Déconnexion réussie.']);
    expect([
      await setting(app, 'zellivant:setup_completed'),
      await setting(app, 'active_workspace_id'),
    ]).toEqual([null, null]);
  });
});

describe('English chosen in the language picker', () => {
  let app: App;

  beforeAll(async () => {
    app = await startMain();
  });
  afterAll(async () => {
    await app?.close();
  });

  const navigation = () =>
    app.driver.executeScript<[string | null, string | null, string]>(
      `return [
         document.querySelector('.nav-entry[data-section="Dashboard"]').textContent,
         document.querySelector('.nav-entry[data-section="Products"]').textContent,
         document.documentElement.lang,
       ]`,
    );

  it('applies at once and survives a restart', async () => {
    expect(await navigation()).toEqual(['Tableau de bord', 'Produits', 'fr']);

    await app.driver.findElement(By.css('button[title="Choisir la langue / Choose language"]')).click();
    await app.driver.findElement(By.xpath('//*[@role="menuitemradio"][contains(., "English")]')).click();

    await eventually(navigation, ['Dashboard', 'Products', 'en']);
    expect(await app.driver.findElements(By.css('.language-picker-menu'))).toHaveLength(0);

    await app.restart();

    expect(await app.waitForPage()).toBe('main');
    await eventually(navigation, ['Dashboard', 'Products', 'en']);
    expect(await textOf(app, '.section-title')).toBe('Dashboard');
    expect(await textOf(app, '.language-picker-code')).toBe('EN');
  });
});

/** A profile whose desktop theme, and so the web view's preferred colour scheme, is chosen by the test. */
class DesktopThemeProfile extends Profile {
  constructor(private readonly gtkTheme: string) {
    super();
  }

  override env(): NodeJS.ProcessEnv {
    return { ...super.env(), GTK_THEME: this.gtkTheme };
  }
}

describe('the theme stored as "system"', () => {
  it.each([
    ['light', 'Adwaita'],
    ['dark', 'Adwaita:dark'],
  ] as const)('follows a %s desktop, and the first toggle stores "dark"', async (scheme, gtkTheme) => {
    const app = await startMain(new DesktopThemeProfile(gtkTheme), { 'zellivant-theme': 'system' });
    try {
      const rootClasses = () =>
        app.driver.executeScript<string[]>('return [...document.documentElement.classList].sort()');
      const prefersDark = await app.driver.executeScript<boolean>(
        "return window.matchMedia('(prefers-color-scheme: dark)').matches",
      );
      expect(prefersDark ? 'dark' : 'light', 'the scheme the web view reports').toBe(scheme);
      expect(await rootClasses()).toEqual([scheme]);

      const toggle = await app.driver.findElement(
        By.css(
          '.main-header-tools button[title="Passer au mode clair"], .main-header-tools button[title="Passer au mode sombre"]',
        ),
      );
      await toggle.click();

      await eventually(() => setting(app, 'zellivant-theme'), 'dark');
      await eventually(rootClasses, ['dark']);
      expect(await toggle.getAttribute('title')).toBe('Passer au mode clair');
    } finally {
      await app.close();
    }
  });
});
