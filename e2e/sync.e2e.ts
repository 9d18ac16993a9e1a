// Journeys of the first run and of synchronisation against the local cloud service: sign in on a fresh
// profile and land on the demonstration data, keep the access token out of the page, forget it on
// sign-out, and see a client made on one machine appear on another.

import { readFileSync, statSync } from 'node:fs';

import { By, Key } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import type { App } from './support/app';
import { CloudService } from './support/cloud';
import { signIn, startOn, waitUntil } from './support/signIn';

const WORKSPACE = 'ws-atlas-distribution';

// Every face and progress text the setup screen shows is noted in session storage, which the reload
// into the main layout keeps.
const RECORD_FACES = `
  const note = () => {
    const screen = document.querySelector('[data-setup-state]');
    if (!screen) return;
    const seen = JSON.parse(sessionStorage.getItem('e2e:faces') ?? '[]');
    const progress = screen.querySelector('.setup-progress-text')?.textContent ?? '';
    const entry = screen.dataset.setupState + (progress ? ' ' + progress : '');
    if (seen[seen.length - 1] !== entry) seen.push(entry);
    sessionStorage.setItem('e2e:faces', JSON.stringify(seen));
  };
  new MutationObserver(note).observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
  note();`;

async function signInRecordingFaces(app: App): Promise<void> {
  await signIn(app, async () => {
    await app.driver.executeScript(RECORD_FACES);
  });
}

async function syncFromPalette(app: App): Promise<void> {
  await app.driver.actions().keyDown(Key.CONTROL).sendKeys('k').keyUp(Key.CONTROL).perform();
  const item = By.css('.palette-item[data-item-id="cmd-sync"]');
  await app.driver.wait(async () => (await app.driver.findElements(item)).length > 0, 10_000);
  await app.driver.findElement(item).click();
}

describe('first run against the local cloud service', () => {
  let cloud: CloudService;
  let app: App;

  beforeAll(async () => {
    cloud = await CloudService.start();
    app = await startOn(cloud);
  });

  afterAll(async () => {
    await app?.close();
    await cloud?.stop();
  });

  it('signs in through the browser, shows the first sync and lands on the demonstration data', async () => {
    await signInRecordingFaces(app);

    const opened = readFileSync(app.profile.openedUrls, 'utf8').trim().split('\n');
    expect(opened).toHaveLength(1);
    expect(opened[0]).toMatch(new RegExp(`^${cloud.url}/desktop-auth/init\\?token=[0-9a-f]{32}$`));

    const faces = await app.driver.executeScript<string[]>(
      "return JSON.parse(sessionStorage.getItem('e2e:faces'))",
    );
    expect(faces[0]).toBe('idle');
    expect(faces).toContain('authorizing');
    expect(faces).toContain('syncing Applying server modifications to local database...50%');
    expect(faces).toContain('success Sync Completed!100%');
    expect(faces.indexOf('authorizing')).toBeLessThan(faces.indexOf('success Sync Completed!100%'));

    const settings = await app.driver.executeScript<Record<string, string>>(
      'return Object.fromEntries(Object.entries(localStorage))',
    );
    expect(settings['zellivant:setup_completed']).toBe('true');
    expect(settings.active_workspace_id).toBe(WORKSPACE);
    expect(settings[`sync:last_synced_at:${WORKSPACE}`]).toMatch(/^\d{4}-\d\d-\d\dT/);

    const counts = app.profile.query<Record<string, number>>(
      `SELECT (SELECT COUNT(*) FROM products) AS products, (SELECT COUNT(*) FROM clients) AS clients,
              (SELECT COUNT(DISTINCT document_type) FROM invoices) AS types,
              (SELECT COUNT(*) FROM payments WHERE method IN ('CHECK', 'TRAITE')) AS instruments,
              (SELECT COUNT(*) FROM workspace_members WHERE role = 'OWNER') AS owners,
              (SELECT COUNT(*) FROM workspaces WHERE last_synced_at IS NOT NULL) AS synced`,
    );
    // Every cheque and bill the service holds for the workspace has arrived.
    const [held] = cloud.query<{ instruments: number }>(
      `SELECT COUNT(*) AS instruments FROM rows
        WHERE workspace_id = '${WORKSPACE}' AND kind = 'payments' AND deleted = 0
          AND json_extract(data, '$.method') IN ('CHECK', 'TRAITE')`,
    );
    expect(held?.instruments).toBeGreaterThan(20);
    expect(counts[0]).toEqual({
      products: 60,
      clients: 25,
      types: 5,
      instruments: held?.instruments,
      owners: 1,
      synced: 1,
    });

    await waitUntil(
      async () =>
        (await app.driver.executeScript<string | null>(
          "return document.querySelector('.workspace-button .workspace-name')?.textContent ?? null",
        )) === 'Atlas Distribution SARL',
      'the workspace in the sidebar',
    );
  });

  it('keeps the access token out of the page, in a file only its owner can read', async () => {
    const token = readFileSync(app.profile.tokenFile, 'utf8').trim();
    expect(token).toMatch(/^[0-9a-f]{64}$/);
    expect(statSync(app.profile.tokenFile).mode & 0o777).toBe(0o600);
    const page = await app.driver.executeScript<string>(
      'return JSON.stringify(Object.entries(localStorage)) + JSON.stringify(Object.entries(sessionStorage)) + document.documentElement.outerHTML',
    );
    expect(page).not.toContain(token);
  });

  it('revokes the access token at the service and forgets it on sign-out', async () => {
    const token = readFileSync(app.profile.tokenFile, 'utf8').trim();
    await app.driver.findElement(By.css('.user-card button[title="Déconnexion"]')).click();
    expect(await app.waitForPage()).toBe('setup');
    await waitUntil(() => {
      try {
        statSync(app.profile.tokenFile);
        return false;
      } catch {
        return true;
      }
    }, 'the token file to go');
    const copied = await fetch(`${cloud.url}/api/sync`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${token}`, 'Content-Type': 'application/json' },
      body: JSON.stringify({ workspaceId: WORKSPACE, lastSyncedAt: null, changes: {} }),
    });
    expect(copied.status).toBe(401);
  });
});

describe('two machines on one cloud service', () => {
  let cloud: CloudService;
  let first: App;
  let second: App;

  beforeAll(async () => {
    cloud = await CloudService.start();
    first = await startOn(cloud);
    second = await startOn(cloud);
  });

  afterAll(async () => {
    await first?.close();
    await second?.close();
    await cloud?.stop();
  });

  it('shows a client created on one machine on the other after a sync', async () => {
    await signIn(first);
    await signIn(second);

    const created = await first.invoke('plugin:sql|execute', {
      db: 'sqlite:local_erp.db',
      query: `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, is_dirty)
              VALUES ('client-e2e-1', (SELECT id FROM users LIMIT 1), $1, 'Droguerie Zerktouni', 'contact@zerktouni.ma',
                      datetime('now'), datetime('now'), 1)`,
      values: [WORKSPACE],
    });
    expect(created.ok).toBe(true);

    await syncFromPalette(first);
    await waitUntil(
      () =>
        first.profile.query("SELECT 1 FROM clients WHERE id = 'client-e2e-1' AND is_dirty = 0").length === 1,
      'the first machine to send the client',
    );

    await syncFromPalette(second);
    await waitUntil(
      () => second.profile.query("SELECT 1 FROM clients WHERE name = 'Droguerie Zerktouni'").length === 1,
      'the client on the second machine',
    );
  });
});
