// Journeys through the interface frame: the workspace context on a fresh file, the language and theme
// the user picks, the command palette, the routing of scanned codes and the sign-out.

import { By, Key } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App, APP_ORIGIN, Profile } from './support/app';
import { eventually, textOf } from './support/page';

function setting(app: App, key: string): Promise<string | null> {
  return app.driver.executeScript<string | null>('return localStorage.getItem(arguments[0])', key);
}

function toastTexts(app: App): Promise<string[]> {
  return app.driver.executeScript<string[]>(
    "return [...document.querySelectorAll('.toaster .toast-text')].map((element) => element.textContent)",
  );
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

// What the page looks like, read from the layout the engine computed: a stylesheet the view refused
// leaves every element in place in the DOM but draws a bare page.
describe('the page as drawn', () => {
  let app: App;

  beforeAll(async () => {
    app = await startMain();
  });
  afterAll(async () => {
    await app?.close();
  });

  it.each(['light', 'dark'])('lays out the frame with its styles in the %s theme', async (theme) => {
    await app.driver.executeScript("localStorage.setItem('zellivant-theme', arguments[0])", theme);
    await app.driver.get(`${APP_ORIGIN}/`);
    expect(await app.waitForPage()).toBe('main');
    const drawn = await app.driver.executeScript<Record<string, number | string>>(
      `const box = (selector) => document.querySelector(selector).getBoundingClientRect();
       const titleBar = box('.title-bar');
       const sidebar = box('.sidebar');
       const button = getComputedStyle(document.querySelector('.new-invoice-button'));
       const probe = document.createElement('button');
       document.body.append(probe);
       const plain = getComputedStyle(probe).backgroundColor;
       probe.remove();
       return {
         windowWidth: innerWidth, windowHeight: innerHeight,
         titleTop: titleBar.top, titleHeight: titleBar.height, titleWidth: titleBar.width,
         sidebarLeft: sidebar.left, sidebarTop: sidebar.top, sidebarWidth: sidebar.width,
         sidebarHeight: sidebar.height,
         buttonBackground: button.backgroundColor, plainBackground: plain,
         buttonRadius: parseFloat(button.borderTopLeftRadius),
       };`,
    );
    // The title bar: one thin row across the top.
    expect(drawn.titleTop).toBe(0);
    expect(drawn.titleHeight).toBeGreaterThanOrEqual(24);
    expect(drawn.titleHeight).toBeLessThanOrEqual(48);
    expect(drawn.titleWidth).toBe(drawn.windowWidth);
    // The sidebar: a column at the left edge, below the title bar, down to the bottom.
    expect(drawn.sidebarLeft).toBe(0);
    expect(drawn.sidebarTop).toBe(drawn.titleHeight);
    expect(drawn.sidebarWidth).toBeGreaterThanOrEqual(180);
    expect(drawn.sidebarWidth).toBeLessThanOrEqual(360);
    expect(drawn.sidebarHeight).toBe((drawn.windowHeight as number) - (drawn.titleHeight as number));
    // A primary button is the app's own, not the engine's default.
    expect(drawn.buttonBackground).not.toBe(drawn.plainBackground);
    expect(drawn.buttonRadius).toBeGreaterThan(0);
  });

  it('draws the two themes differently', async () => {
    const background = async (theme: string) => {
      await app.driver.executeScript("localStorage.setItem('zellivant-theme', arguments[0])", theme);
      await app.driver.get(`${APP_ORIGIN}/`);
      await app.waitForPage();
      return app.driver.executeScript<string>(
        "return getComputedStyle(document.querySelector('.sidebar')).backgroundColor",
      );
    };
    expect(await background('light')).not.toBe(await background('dark'));
  });
});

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

  it('routes a scan to Products with a toast when no open form takes scans', async () => {
    await freshPage();
    // Records what the detector announced, so the check waits for the burst to have been seen.
    await app.driver.executeScript(
      `window.__scans = [];
       window.addEventListener('barcode-scanned', (event) => window.__scans.push(event.detail.barcode));`,
    );
    const scans = () => app.driver.executeScript<string[]>('return window.__scans');

    await app.scan('ABC123');
    await eventually(scans, ['ABC123']);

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
    await app.driver.findElement(By.css('.language-picker-menu [role="menuitemradio"][lang="en"]')).click();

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
