// Reaching the main layout the way a user does on a fresh profile: the app pointed at a local cloud
// service, the first-run screen's sign-in button, and the first synchronisation's data.

import { By, error } from 'selenium-webdriver';

import { App, Profile } from './app';
import type { CloudService } from './cloud';

const WAIT_MS = 30_000;

/** Polls `condition` until it holds; fails naming `what` after 30 seconds. */
export async function waitUntil(condition: () => boolean | Promise<boolean>, what: string): Promise<void> {
  const deadline = Date.now() + WAIT_MS;
  while (Date.now() < deadline) {
    if (await condition()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** An app on a fresh profile whose cloud service is `cloud` (or a link to it), showing its first-run screen. */
export async function startOn(cloud: Pick<CloudService, 'url'>): Promise<App> {
  const profile = new Profile();
  profile.extraEnv.ZELLIVANT_CLOUD_URL = cloud.url;
  return App.start(profile);
}

/**
 * Presses the first-run screen's sign-in button (the service approves at once) and waits for the main
 * layout. `beforeSignIn` runs on the first-run screen, just before the press.
 */
export async function signIn(app: App, beforeSignIn?: () => Promise<void>): Promise<void> {
  if ((await app.waitForPage()) !== 'setup') throw new Error('the first-run screen is not showing');
  await beforeSignIn?.();
  await app.driver.findElement(By.css('.setup-sign-in')).click();
  await waitUntil(async () => {
    try {
      return (await app.driver.findElements(By.css('.main-layout'))).length > 0;
    } catch (failure) {
      // The sign-in reloads the page; a look taken while the first-run page unloads finds no page yet.
      if (failure instanceof error.NoSuchFrameError) return false;
      throw failure;
    }
  }, 'the main layout after sign-in');
}
