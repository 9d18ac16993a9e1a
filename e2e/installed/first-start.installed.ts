// The application as the package installed it (ZELLIVANT_BINARY inside ZELLIVANT_INSTALL_ROOT), started
// on a throw-away profile: it finds its installed icon and draws the first-run screen.

import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { join } from 'node:path';

import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { App, appBinary, Profile } from '../support/app';

const root = process.env.ZELLIVANT_INSTALL_ROOT ?? '';
const APP_ID = 'com.zellivant.desktop';

/** The X window whose WM_CLASS is the application id in both halves, as the menu entry expects it. */
function appWindow(): string | undefined {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  const line = tree.split('\n').find((row) => row.includes(`("${APP_ID}" "${APP_ID}")`));
  return line?.trim().split(/\s+/)[0];
}

describe('the installed application', () => {
  let app: App;

  beforeAll(async () => {
    expect(root, 'ZELLIVANT_INSTALL_ROOT names the root the packages went into').not.toBe('');
    expect(appBinary().startsWith(root)).toBe(true);
    const profile = new Profile();
    // What a desktop session reads: the installed icon theme and menu entry come first.
    profile.extraEnv.XDG_DATA_DIRS = `${join(root, 'usr/share')}:/usr/local/share:/usr/share`;
    app = await App.prepare(profile);
    await app.launch();
  });
  afterAll(async () => {
    await app?.close();
  });

  it('draws the first-run screen on a fresh profile', async () => {
    expect(await app.waitForPage()).toBe('setup');
    const heading = await app.driver.findElement(By.css('[data-setup-state] h1'));
    expect(await heading.isDisplayed()).toBe(true);
    expect(await heading.getText()).not.toBe('');
    const size = await heading.getRect();
    expect(size.width).toBeGreaterThan(0);
    expect(size.height).toBeGreaterThan(0);
  });

  it('names its window like its menu entry and shows the installed icon on it', () => {
    const window = appWindow();
    expect(window, 'a window of class com.zellivant.desktop').toBeDefined();
    const icon = execFileSync('xprop', ['-id', window ?? '', '_NET_WM_ICON'], { encoding: 'utf8' });
    expect(icon).toContain('Icon (');
  });

  it('has its icon where the window asks the icon theme for it', () => {
    for (const size of ['48x48', '128x128', '256x256']) {
      expect(existsSync(join(root, `usr/share/icons/hicolor/${size}/apps/com.zellivant.desktop.png`))).toBe(
        true,
      );
    }
    expect(existsSync(join(root, 'usr/share/icons/hicolor/scalable/apps/com.zellivant.desktop.svg'))).toBe(
      true,
    );
  });
});
