// The small steps every journey takes on the page: wait for an element, for a value, type over a field,
// choose in a picker.

import { By, error, Key, until, type WebElement } from 'selenium-webdriver';
import { expect } from 'vitest';

import { MAX_SCAN_GAP_MS } from '../../ui/shell/scanner';
import type { App } from './app';

/** How long a journey waits for the page to show what it expects. */
export const WAIT_MS = 10_000;

/**
 * Polls `condition` until it holds or the wait runs out, and says which. It gives up quietly: the caller's
 * assertion then reports what was seen.
 */
export async function waitUntil(condition: () => Promise<boolean> | boolean): Promise<boolean> {
  const deadline = Date.now() + WAIT_MS;
  for (;;) {
    if (await condition()) return true;
    if (Date.now() >= deadline) return false;
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Polls `read` until it gives `expected`, then asserts on the last reading (so a miss shows what was there). */
export async function eventually<T>(read: () => Promise<T> | T, expected: T): Promise<void> {
  let last: T | undefined;
  await waitUntil(async () => {
    last = await read();
    return JSON.stringify(last) === JSON.stringify(expected);
  });
  expect(last).toEqual(expected);
}

/** The element `selector` finds, waiting for it to appear. */
export function find(app: App, selector: string): Promise<WebElement> {
  return app.driver.wait(until.elementLocated(By.css(selector)), WAIT_MS);
}

/**
 * Clicks the element `selector` finds. A list that reloads redraws its rows, and a row menu or dialog
 * drawn again between finding an element and clicking it leaves a stale handle: find it again then.
 */
export async function clickOn(app: App, selector: string): Promise<void> {
  await app.driver.wait(async () => {
    try {
      await (await find(app, selector)).click();
      return true;
    } catch (failure) {
      if (failure instanceof error.StaleElementReferenceError) return false;
      throw failure;
    }
  }, WAIT_MS);
}

/** Replaces the text of `field` with `text` (an empty text clears it). */
export async function typeOver(field: WebElement, text: string): Promise<void> {
  await field.click();
  await field.sendKeys(Key.chord(Key.CONTROL, 'a'));
  await field.sendKeys(text === '' ? Key.BACK_SPACE : text);
}

/** Opens the picker `trigger` and chooses the option whose label is `label`. */
export async function choose(app: App, trigger: string, label: string): Promise<void> {
  await (await find(app, trigger)).click();
  const option = await app.driver.wait(
    until.elementLocated(By.xpath(`//*[@role='option'][.//*[text()=${JSON.stringify(label)}]]`)),
    WAIT_MS,
  );
  await option.click();
}

/**
 * Opens `section` from the sidebar and waits until it is the current one. A dialog or side panel left open
 * by an earlier step would swallow the click; the failure then names that layer rather than the click.
 */
export async function openSection(app: App, section: string): Promise<void> {
  const openLayer = (): Promise<string | null> =>
    app.driver.executeScript<string | null>(
      "return document.querySelector('.widget-backdrop')?.textContent.trim().slice(0, 200) ?? null",
    );
  const deadline = Date.now() + WAIT_MS;
  let layer = await openLayer();
  while (layer !== null && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 50));
    layer = await openLayer();
  }
  if (layer !== null) throw new Error(`cannot open ${section}: a modal layer is still open: "${layer}"`);
  await (await find(app, `button.nav-entry[data-section="${section}"]`)).click();
  await find(app, `button.nav-entry[data-section="${section}"][aria-current="page"]`);
}

/** Chooses the entry `action` (its `data-action`) in the open row menu. */
export async function chooseAction(app: App, action: string): Promise<void> {
  await clickOn(app, `[role="menuitem"][data-action="${action}"]`);
}

/** Opens the row menu of the row `rowSelector` finds and chooses its entry `action`. */
export async function rowAction(app: App, rowSelector: string, action: string): Promise<void> {
  await clickOn(app, `${rowSelector} .rowmenu-button`);
  await chooseAction(app, action);
}

/**
 * Waits until the element `element` stands still: none of its animations or transitions (nor those of
 * what it holds) still runs.
 */
export async function settled(app: App, element: WebElement): Promise<void> {
  await untilPageSays(
    app,
    "return arguments[0].getAnimations({ subtree: true }).every((a) => a.playState !== 'running')",
    element,
  );
}

/** Waits until `script`, run in the page with `args`, answers true. */
export async function untilPageSays(app: App, script: string, ...args: unknown[]): Promise<void> {
  await app.driver.wait(() => app.driver.executeScript<boolean>(script, ...args), WAIT_MS);
}

/** Starts noting the time of each key press the page receives, for `typingEnded`. */
export async function noteKeyPresses(app: App): Promise<void> {
  await app.driver.executeScript(
    "window.__lastKeyAt = 0; window.addEventListener('keydown', (e) => { window.__lastKeyAt = e.timeStamp; }, true);",
  );
}

/**
 * Waits until the page's last key press lies further back than a scanner's presses ever lie apart, so a
 * scan that comes next is not read as the end of a person's typing.
 */
export async function typingEnded(app: App): Promise<void> {
  await untilPageSays(app, 'return performance.now() - window.__lastKeyAt > arguments[0]', MAX_SCAN_GAP_MS);
}

/** The text of the first element matching `selector`, or null when there is none. */
export function textOf(app: App, selector: string): Promise<string | null> {
  return app.driver.executeScript<string | null>(
    'const element = document.querySelector(arguments[0]); return element ? element.textContent : null',
    selector,
  );
}

/** Runs one statement on the local database through the page's bridge; fails the journey if it fails. */
export async function sql(app: App, query: string, values: unknown[] = []): Promise<void> {
  const reply = await app.invoke('plugin:sql|execute', { db: 'sqlite:local_erp.db', query, values });
  expect(reply.ok, JSON.stringify(reply)).toBe(true);
}
