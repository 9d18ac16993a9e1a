// Journeys with a data file the app cannot use: the error screen says why and names the file, the file
// is left exactly as it was, and once a good file is back in place "Retry" opens the app.

import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync, renameSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { randomBytes } from 'node:crypto';

import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App } from './support/app';

/** Puts `bytes` in place of the database in one step, as a copy from elsewhere would arrive. */
function replaceDatabase(app: App, bytes: Buffer): void {
  const incoming = join(app.profile.root, 'incoming.db');
  writeFileSync(incoming, bytes);
  renameSync(incoming, app.profile.database);
}

async function text(app: App, selector: string): Promise<string> {
  return app.driver.findElement(By.css(selector)).getText();
}

describe('a data file that is not a database', () => {
  let app: App;
  let good: Buffer;
  const garbage = randomBytes(16_384);

  beforeAll(async () => {
    app = await App.start();
    await app.completeSetup();
    await app.driver.wait(() => existsSync(app.profile.database), 10_000);
    // A consistent copy of the good file while the app runs.
    const copy = join(app.profile.root, 'good.db');
    execFileSync('sqlite3', [app.profile.database, `.backup '${copy}'`]);
    good = readFileSync(copy);
    await app.restart(() => replaceDatabase(app, garbage));
  });
  afterAll(async () => {
    await app?.close();
  });

  it('shows the error screen in place of the shell, saying why and naming the file', async () => {
    expect(await app.waitForPage()).toBe('database-error');
    expect(await app.driver.findElements(By.css('.main-layout'))).toHaveLength(0);
    expect(await text(app, '.database-error-title')).toBe(
      "Ce fichier n'est pas une base de données Zellivant lisible",
    );
    expect(await text(app, '[data-database-path]')).toBe(app.profile.database);
    expect(await text(app, '[data-database-message]')).toBe('file is not a database');
    // The title bar stays, so the window can still be moved and closed.
    expect(await app.driver.findElements(By.css('.title-bar'))).toHaveLength(1);
  });

  it('leaves the file byte for byte as it was', () => {
    expect(readFileSync(app.profile.database).equals(garbage)).toBe(true);
  });

  it('opens the folder that holds the file through the desktop', async () => {
    await app.driver.findElement(By.css('[data-action="open-folder"]')).click();
    await app.driver.wait(() => existsSync(app.profile.openedUrls), 10_000);
    // The desktop hands a local folder to its file manager as a path.
    expect(readFileSync(app.profile.openedUrls, 'utf8').trim().split('\n')).toEqual([
      dirname(app.profile.database),
    ]);
  });

  it('starts normally once a good file is back and Retry is pressed', async () => {
    await app.driver.findElement(By.css('[data-action="retry"]')).click();
    await app.driver.wait(until.elementLocated(By.css('[role="status"]')), 10_000);
    expect(await app.driver.findElements(By.css('[data-database-error]'))).toHaveLength(1);

    replaceDatabase(app, good);
    await app.driver.findElement(By.css('[data-action="retry"]')).click();
    await app.driver.wait(until.elementLocated(By.css('.main-layout')), 10_000);
    expect(await app.driver.findElements(By.css('[data-database-error]'))).toHaveLength(0);
    await app.driver.wait(
      async () => (await text(app, '.workspace-button .workspace-name')) !== 'Loading...',
      10_000,
    );
  });
});
