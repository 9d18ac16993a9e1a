// Draws every screen in the real window and saves what it looks like, for people to look at: the
// first-run screen, each section of the main layout, a form, a dialog, the command palette and the error
// screen of a data file the app cannot use, in French and English, light and dark. Output: build/screenshots/<lang>-<theme>/<nn>-<scene>.png.
//
// A scene is a name and the steps that reach it from the main layout showing the dashboard; add one for
// every screen, form or dialog you build.

import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdirSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

import { By, Key, until } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App, Profile } from '../support/app';
import { CloudService, DEMO_OWNER } from '../support/cloud';
import { seedCompany } from './fixture';

type Scene = { name: string; reach: (app: App) => Promise<void> };

const SETTLE_MS = 450;
const OUTPUT = resolve(process.env.ZELLIVANT_BUILD_DIR ?? 'build', 'screenshots');

const settle = () => new Promise((r) => setTimeout(r, SETTLE_MS));

async function click(app: App, selector: string): Promise<void> {
  await app.driver.findElement(By.css(selector)).click();
  await settle();
}

/** Presses `selector` from the page itself, once it is there: the driver may judge a button in the
 *  portfolio's lower rows out of reach while the page still lays out. */
async function pressInPage(app: App, selector: string): Promise<void> {
  await app.driver.wait(until.elementLocated(By.css(selector)), 5_000);
  await app.driver.executeScript('document.querySelector(arguments[0]).click()', selector);
  await settle();
}

function section(id: string): Scene['reach'] {
  return (app) => click(app, `.nav-entry[data-section="${id}"]`);
}

const SECTIONS = [
  'Dashboard',
  'Products',
  'Invoices',
  'Portefeuille',
  'Quotes',
  'Pro Forma',
  'Delivery Notes',
  'Credit Notes',
  'Clients',
  'Commerciaux',
  'Drivers',
  'Reports',
  'Settings',
];

/** Chooses the entry `action` (its `data-action`) in the open row menu. */
async function menuEntry(app: App, action: string): Promise<void> {
  await click(app, `[role="menuitem"][data-action="${action}"]`);
}

/** Opens the row menu of document `number` in `sectionId` and chooses its entry `action`, if any. */
function documentMenu(sectionId: string, number: string, action: string | null): Scene['reach'] {
  return async (app) => {
    await section(sectionId)(app);
    await click(app, `[data-document="${number}"] .rowmenu-button`);
    if (action !== null) await menuEntry(app, action);
  };
}

/** Opens client `id`'s statement of account from its row menu, on this quarter. */
function clientStatement(id: string): Scene['reach'] {
  return async (app) => {
    await section('Clients')(app);
    await click(app, `[data-client-id="${id}"] .rowmenu-button`);
    await menuEntry(app, 'statement');
    await app.driver.wait(until.elementLocated(By.css('.statement-sheet')), 5_000);
    await click(app, '[data-part="statement-period"] [data-period="thisQuarter"]');
  };
}

/** Scrolls the dashboard's maturity calendar into view, after `then` (a bucket pressed, a menu opened). */
function calendar(then?: (app: App) => Promise<void>): Scene['reach'] {
  return async (app) => {
    await section('Dashboard')(app);
    await app.driver.executeScript("document.querySelector('.dashboard-calendar').scrollIntoView()");
    if (then !== undefined) await then(app);
    await settle();
  };
}

const SCENES: Scene[] = [
  ...SECTIONS.map((id) => ({ name: id.toLowerCase().replace(/ /g, '-'), reach: section(id) })),
  { name: 'dashboard-calendar', reach: calendar() },
  {
    name: 'settings-backups',
    reach: async (app) => {
      await section('Settings')(app);
      await click(app, '[data-settings-tab="backups"]');
    },
  },
  {
    name: 'reports-this-quarter',
    reach: async (app) => {
      await section('Reports')(app);
      await click(app, '.reports-period[data-period="thisQuarter"]');
    },
  },
  {
    name: 'dashboard-calendar-filtered',
    reach: calendar((app) => click(app, '.dashboard-bucket[data-bucket="under7"]')),
  },
  {
    name: 'dashboard-calendar-menu',
    reach: calendar((app) => click(app, '.dashboard-calendar [data-payment="pay-s7"] .rowmenu-button')),
  },
  {
    name: 'client-form',
    reach: async (app) => {
      await section('Clients')(app);
      await click(app, '.ui-header .widget-button-primary');
    },
  },
  { name: 'client-statement', reach: clientStatement('cl-4') },
  {
    name: 'client-statement-ageing',
    reach: async (app) => {
      await clientStatement('cl-4')(app);
      await app.driver.executeScript(
        "const body = document.querySelector('.sheet-preview-body'); body.scrollTop = body.scrollHeight",
      );
      await settle();
    },
  },
  {
    name: 'client-delete-dialog',
    reach: async (app) => {
      await section('Clients')(app);
      await click(app, '[data-client-id] .row-actions-button, [data-client-id] button');
      await menuEntry(app, 'delete');
    },
  },
  {
    name: 'invoice-new-form',
    reach: async (app) => {
      await section('Invoices')(app);
      await click(app, '[data-screen="invoices"] [data-action="add"]');
    },
  },
  { name: 'invoice-edit-form', reach: documentMenu('Invoices', 'FAC-2026-0005', 'edit') },
  { name: 'invoice-row-menu', reach: documentMenu('Invoices', 'FAC-2026-0004', null) },
  { name: 'invoice-credit-note-dialog', reach: documentMenu('Invoices', 'FAC-2026-0006', 'credit-note') },
  { name: 'invoice-delete-dialog', reach: documentMenu('Invoices', 'FAC-2026-0007', 'delete') },
  { name: 'invoice-sheet', reach: documentMenu('Invoices', 'FAC-2026-0005', 'view') },
  { name: 'invoice-sheet-paid', reach: documentMenu('Invoices', 'FAC-2026-0001', 'view') },
  {
    name: 'credit-note-form',
    reach: async (app) => {
      await section('Credit Notes')(app);
      await click(app, '[data-screen="credit-notes"] [data-action="add"]');
    },
  },
  { name: 'credit-note-panel', reach: documentMenu('Credit Notes', 'AV-2026-0002', 'view') },
  {
    name: 'quote-new-form',
    reach: async (app) => {
      await section('Quotes')(app);
      await click(app, '[data-screen="quotes"] [data-action="add"]');
    },
  },
  { name: 'quote-edit-form', reach: documentMenu('Quotes', 'DEV-2026-0001', 'edit') },
  { name: 'quote-row-menu-converted', reach: documentMenu('Quotes', 'DEV-2026-0002', null) },
  { name: 'quote-convert-dialog', reach: documentMenu('Quotes', 'DEV-2026-0001', 'quote-to-invoice') },
  { name: 'quote-sheet', reach: documentMenu('Quotes', 'DEV-2026-0001', 'view') },
  { name: 'pro-forma-edit-form', reach: documentMenu('Pro Forma', 'PRO-2026-0001', 'edit') },
  {
    name: 'pro-forma-convert-dialog',
    reach: documentMenu('Pro Forma', 'PRO-2026-0001', 'pro-forma-to-invoice'),
  },
  { name: 'pro-forma-sheet', reach: documentMenu('Pro Forma', 'PRO-2026-0001', 'view') },
  {
    name: 'delivery-note-new-form',
    reach: async (app) => {
      await section('Delivery Notes')(app);
      await click(app, '[data-screen="delivery-notes"] [data-action="add"]');
    },
  },
  { name: 'delivery-note-edit-form', reach: documentMenu('Delivery Notes', 'BL-2026-0001', 'edit') },
  {
    name: 'delivery-note-invoice-dialog',
    reach: documentMenu('Delivery Notes', 'BL-2026-0001', 'delivery-note-to-invoice'),
  },
  { name: 'delivery-note-sheet', reach: documentMenu('Delivery Notes', 'BL-2026-0001', 'view') },
  {
    name: 'portfolio-bills',
    reach: async (app) => {
      await section('Portefeuille')(app);
      await click(app, '.portfolio-tab[data-tab="TRAITE"]');
    },
  },
  {
    name: 'portfolio-row-menu',
    reach: async (app) => {
      await section('Portefeuille')(app);
      await pressInPage(app, '[data-payment="pay-s6"] .rowmenu-button');
    },
  },
  {
    name: 'portfolio-details-panel',
    reach: async (app) => {
      await section('Portefeuille')(app);
      await pressInPage(app, '[data-payment="pay-s7"] .rowmenu-button');
      await menuEntry(app, 'edit');
    },
  },
  {
    name: 'products-current-row',
    reach: async (app) => {
      await section('Products')(app);
      await app.driver
        .findElement(By.css('.products-screen .ui-table'))
        .sendKeys(Key.ARROW_DOWN, Key.ARROW_DOWN);
      await settle();
    },
  },
  {
    name: 'palette',
    reach: async (app) => {
      await section('Dashboard')(app);
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
      // The field takes the focus once the panel is on screen.
      await app.driver.wait(
        () =>
          app.driver.executeScript<boolean>("return document.activeElement?.className === 'palette-input'"),
        5_000,
      );
      await app.driver.actions().sendKeys('h').pause(80).sendKeys('u').pause(80).sendKeys('i').perform();
      await settle();
    },
  },
  {
    name: 'dashboard-sync-conflicts',
    reach: async (app) => {
      await section('Dashboard')(app);
      await app.driver.executeScript(
        "document.querySelector('.sync-conflicts').scrollIntoView({ block: 'center' })",
      );
      await settle();
    },
  },
  {
    name: 'palette-sync-conflicts',
    reach: async (app) => {
      await section('Dashboard')(app);
      await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
      await app.driver.wait(
        () =>
          app.driver.executeScript<boolean>("return document.activeElement?.className === 'palette-input'"),
        5_000,
      );
      await app.driver.actions().sendKeys('/').pause(80).sendKeys('c').pause(80).sendKeys('o').perform();
      await settle();
    },
  },
];

const VARIANTS = (['fr', 'en'] as const).flatMap((lang) =>
  (['light', 'dark'] as const).map((theme) => ({ lang, theme })),
);

/** Waits until a freshly started window has drawn its page (its fonts loaded, frames shown). */
async function painted(app: App): Promise<void> {
  await app.driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`,
  );
  await settle();
  await settle();
}

// The engine's screenshot waits for the page's next paint. Drawn without compositing (a machine with no
// graphics device, as here), a page at rest never paints again, so while the picture is taken a pixel in
// the corner changes by an invisible 1 % on every frame.
const KEEP_PAINTING = `
  const dot = document.createElement('div');
  dot.id = 'screenshot-paint';
  dot.style.cssText = 'position: fixed; left: 0; top: 0; width: 1px; height: 1px; pointer-events: none';
  document.body.append(dot);
  const tick = () => {
    if (!dot.isConnected) return;
    dot.style.opacity = dot.style.opacity === '0.01' ? '0' : '0.01';
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);`;

async function save(app: App, folder: string, index: number, name: string): Promise<void> {
  await app.driver.executeScript(KEEP_PAINTING);
  try {
    const png = await app.driver.takeScreenshot();
    writeFileSync(join(folder, `${String(index).padStart(2, '0')}-${name}.png`), png, 'base64');
  } finally {
    await app.driver.executeScript("document.getElementById('screenshot-paint')?.remove()");
  }
}

describe.each(VARIANTS)('screens in $lang, $theme', ({ lang, theme }) => {
  let app: App | undefined;
  const folder = join(OUTPUT, `${lang}-${theme}`);

  beforeAll(async () => {
    mkdirSync(folder, { recursive: true });
    app = await App.start();
    await app.driver.executeScript(
      'localStorage.setItem("zellivant-lang", arguments[0]); localStorage.setItem("zellivant-theme", arguments[1])',
      lang,
      theme,
    );
    await app.driver.navigate().refresh();
    await app.waitForPage();
    await settle();
    await save(app, folder, 0, 'first-run');
    await seedCompany(app);
    await app.completeSetup();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('draws every scene', async () => {
    const current = app as App;
    for (const [index, scene] of SCENES.entries()) {
      await current.driver.navigate().refresh();
      await current.waitForPage();
      await scene.reach(current);
      await save(current, folder, index + 1, scene.name);
    }
  });

  // Last, since they spoil the profile's data file.
  it('draws the error screen of a data file the app cannot use', async () => {
    const current = app as App;
    const { database } = current.profile;
    let index = SCENES.length + 1;
    // A file from a newer build (its ledger holds a version this one lacks), with the copy an earlier
    // upgrade left beside it.
    execFileSync('sqlite3', [database, `.backup '${database}.before-v4'`]);
    execFileSync('sqlite3', [
      database,
      "INSERT INTO migration_ledger (version, description, success, checksum, execution_time) VALUES (99, 'newer', 1, x'00', 1)",
    ]);
    await current.restart();
    await painted(current);
    await save(current, folder, index++, 'database-newer-version');

    // A file that is no database at all, put in place in one step while the app is closed.
    await current.restart(() => {
      writeFileSync(`${database}.incoming`, randomBytes(8192));
      renameSync(`${database}.incoming`, database);
    });
    await painted(current);
    await save(current, folder, index, 'database-not-a-database');
  });
});

// The dashboard of a file with no rows at all: every panel in its empty state.
describe.each(VARIANTS)('an empty file in $lang, $theme', ({ lang, theme }) => {
  let app: App | undefined;
  const folder = join(OUTPUT, `${lang}-${theme}`);

  beforeAll(async () => {
    mkdirSync(folder, { recursive: true });
    app = await App.start();
    await app.driver.executeScript(
      'localStorage.setItem("zellivant-lang", arguments[0]); localStorage.setItem("zellivant-theme", arguments[1])',
      lang,
      theme,
    );
    await app.completeSetup();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('draws the dashboard', async () => {
    const current = app as App;
    await current.waitForPage();
    await painted(current);
    await save(current, folder, 80, 'dashboard-empty');
    await current.driver.executeScript("document.querySelector('.dashboard-calendar').scrollIntoView()");
    await settle();
    await save(current, folder, 81, 'dashboard-empty-calendar');
  });
});

// The first-run screen's faces against the local cloud service, whose answers are held a moment so the
// first synchronisation can be seen in progress.
describe.each(VARIANTS)('first-run faces in $lang, $theme', ({ lang, theme }) => {
  let cloud: CloudService | undefined;
  let app: App | undefined;
  const folder = join(OUTPUT, `${lang}-${theme}`);

  beforeAll(async () => {
    mkdirSync(folder, { recursive: true });
    cloud = await CloudService.start(['--demo', '--answer-delay', '2500']);
    const profile = new Profile();
    profile.extraEnv.ZELLIVANT_CLOUD_URL = cloud.url;
    app = await App.prepare(profile);
    await app.launch();
    await app.driver.executeScript(
      'localStorage.setItem("zellivant-lang", arguments[0]); localStorage.setItem("zellivant-theme", arguments[1])',
      lang,
      theme,
    );
    await app.driver.navigate().refresh();
    await app.waitForPage();
  });
  afterAll(async () => {
    await app?.close();
    await cloud?.stop();
  });

  it('draws waiting, first synchronisation and success', async () => {
    const current = app as App;
    const service = cloud as CloudService;
    const face = (name: string) =>
      current.driver.wait(
        () =>
          current.driver.executeScript<boolean>(
            'return document.querySelector("[data-setup-state]")?.dataset.setupState === arguments[0]',
            name,
          ),
        20_000,
      );
    await click(current, '.setup-sign-in');
    await face('authorizing');
    await settle();
    await save(current, folder, 90, 'first-run-authorizing');

    // Approve as the demonstration owner, as the person would in the browser.
    const signInUrl = readFileSync(current.profile.openedUrls, 'utf8').trim();
    const token = new URL(signInUrl).searchParams.get('token') ?? '';
    const page = await (await fetch(signInUrl)).text();
    const pageToken = /name="page" value="([^"]+)"/.exec(page)?.[1] ?? '';
    const approved = await fetch(`${service.url}/desktop-auth/approve`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ token, page: pageToken, ...DEMO_OWNER }).toString(),
    });
    expect(approved.status).toBe(200);
    await face('syncing');
    await settle();
    await save(current, folder, 91, 'first-run-syncing');
    await face('success');
    await save(current, folder, 92, 'first-run-success');
  });
});
