// Two desktops signed in to one workspace of the local cloud service, the way a counter and an office
// work: both issue an invoice while the service is out of reach, so both take the same next number; once
// back online the service keeps the first one's number and the other desktop renumbers its own document
// and says so, both then list the same two invoices, and an invoice deleted on one disappears on the
// other after their runs.

import { By, until } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import type { App } from './support/app';
import { CloudService } from './support/cloud';
import { pressKeys, typeAtDevicePace } from './support/keyboard';
import { CloudLink } from './support/link';
import { find, openSection, rowAction, WAIT_MS } from './support/page';
import { signIn, startOn, waitUntil } from './support/signIn';

const WORKSPACE = 'ws-atlas-distribution';

// Every notification the page shows is noted in session storage, so that one shown and gone between two
// looks is still seen.
const RECORD_TOASTS = `
  const note = () => {
    const seen = JSON.parse(sessionStorage.getItem('e2e:toasts') ?? '[]');
    for (const toast of document.querySelectorAll('.toast-text')) {
      if (!seen.includes(toast.textContent)) seen.push(toast.textContent);
    }
    sessionStorage.setItem('e2e:toasts', JSON.stringify(seen));
  };
  new MutationObserver(note).observe(document.body, { subtree: true, childList: true, characterData: true });`;

function toasts(app: App): Promise<string[]> {
  return app.driver.executeScript<string[]>(
    "return JSON.parse(sessionStorage.getItem('e2e:toasts') ?? '[]')",
  );
}

function watermark(app: App): string | null {
  const [row] = app.profile.query<{ at: string | null }>(
    `SELECT last_synced_at AS at FROM workspaces WHERE id = '${WORKSPACE}'`,
  );
  return row?.at ?? null;
}

/** Asks for a run from the palette (Ctrl+K typed at the window) and waits until a run has succeeded. */
async function syncNow(app: App): Promise<void> {
  const before = watermark(app);
  pressKeys(app, 'ctrl+k');
  const item = await find(app, '.palette-item[data-item-id="cmd-sync"]');
  await item.click();
  try {
    await waitUntil(() => watermark(app) !== before, 'a successful synchronisation run');
  } catch (failure) {
    // The dashboard's panel holds the last run's failure: the most useful thing to report.
    await openSection(app, 'Dashboard');
    const error = await app.driver.executeScript<string | null>(
      "return document.querySelector('.dashboard-sync-error')?.textContent ?? null",
    );
    throw new Error(`${String(failure)}; the last run: ${error ?? 'no failure shown'}`, { cause: failure });
  }
}

/** Opens the invoices afresh (a list reads its rows when it opens) and gives the numbers it shows. */
async function listedInvoices(app: App, numbers: string[]): Promise<string[]> {
  await openSection(app, 'Dashboard');
  await openSection(app, 'Invoices');
  await find(app, '[data-screen="invoices"] [data-document]');
  return app.driver.executeScript<string[]>(
    'return arguments[0].filter((number) => document.querySelector(`[data-document="${number}"]`) !== null)',
    numbers,
  );
}

/** Waits until the page has taken in every key typed into its focused field (they arrive in a queue). */
async function typedInto(app: App, text: string): Promise<void> {
  await waitUntil(
    async () =>
      (await app.driver.executeScript<string | null>('return document.activeElement?.value ?? null')) ===
      text,
    `"${text}" in the focused field`,
  );
}

/** Picks `label` in the picker `trigger`, typing it into the picker's search field first. */
async function pick(app: App, trigger: string, label: string): Promise<void> {
  await (await find(app, trigger)).click();
  await app.driver.wait(
    () =>
      app.driver.executeScript<boolean>("return document.activeElement?.closest('.select-search') !== null"),
    WAIT_MS,
  );
  typeAtDevicePace(app, label);
  await typedInto(app, label);
  const option = await app.driver.wait(
    until.elementLocated(By.xpath(`//*[@role='option'][.//*[text()=${JSON.stringify(label)}]]`)),
    WAIT_MS,
  );
  await option.click();
}

/** A name the test keyboard types as is: plain letters, digits and spaces (no accents, no shifted marks). */
const TYPABLE = (column: string) => `${column} NOT GLOB '*[^A-Za-z0-9 ]*'`;

/** Issues an invoice through its form and returns the number the form proposed and saved. */
async function issueInvoice(app: App): Promise<string> {
  const [client] = app.profile.query<{ name: string }>(
    `SELECT name FROM clients WHERE workspace_id = '${WORKSPACE}' AND deleted_at IS NULL AND ${TYPABLE('name')}
     ORDER BY name LIMIT 1`,
  );
  const [product] = app.profile.query<{ designation: string }>(
    `SELECT designation FROM products WHERE workspace_id = '${WORKSPACE}' AND deleted_at IS NULL AND is_active = 1
     AND ${TYPABLE('designation')} ORDER BY designation LIMIT 1`,
  );
  await openSection(app, 'Invoices');
  await (await find(app, '[data-screen="invoices"] [data-action="add"]')).click();
  let number = '';
  await waitUntil(async () => {
    number = await app.driver.executeScript<string>(
      "return document.querySelector('[data-field=\"number\"]')?.value ?? ''",
    );
    return number !== '';
  }, 'the proposed number');
  await pick(app, '.doc-fields .doc-field:nth-child(2) .select-button', client!.name);
  await pick(app, '.doc-line[data-line="0"] .select-button', product!.designation);
  await (await find(app, '.doc-line[data-line="0"] [data-field="quantity"]')).click();
  pressKeys(app, 'ctrl+a');
  typeAtDevicePace(app, '3');
  await typedInto(app, '3');
  await app.driver.executeScript('document.querySelector(\'[data-action="save"]\').click()');
  await waitUntil(
    () =>
      app.profile.query(`SELECT 1 FROM invoices WHERE invoice_number = '${number}' AND is_dirty = 1`)
        .length === 1,
    `invoice ${number} saved`,
  );
  return number;
}

function invoiceId(app: App, number: string): string | undefined {
  return app.profile.query<{ id: string }>(`SELECT id FROM invoices WHERE invoice_number = '${number}'`)[0]
    ?.id;
}

function numberOf(app: App, id: string): string | undefined {
  return app.profile.query<{ n: string }>(
    `SELECT invoice_number AS n FROM invoices WHERE id = '${id}' AND deleted_at IS NULL`,
  )[0]?.n;
}

describe('two desktops issuing and deleting invoices on one workspace', () => {
  let cloud: CloudService;
  let link: CloudLink;
  let desktops: [App, App];
  // Filled as the journey goes: the number both proposed, the invoice ids of each desktop.
  let proposed = '';
  const ids: string[] = [];

  beforeAll(async () => {
    cloud = await CloudService.start();
    link = await CloudLink.to(cloud.url);
    desktops = [await startOn(link), await startOn(link)];
    for (const app of desktops) {
      await signIn(app);
      await app.driver.executeScript(RECORD_TOASTS);
    }
  });

  afterAll(async () => {
    for (const app of desktops ?? []) await app?.close();
    await link?.close();
    await cloud?.stop();
  });

  it('issues an invoice on each desktop while the service is out of reach, both with the same number', async () => {
    link.cut();
    const numbers = [];
    for (const app of desktops) {
      numbers.push(await issueInvoice(app));
      ids.push(invoiceId(app, numbers.at(-1)!)!);
    }
    // Each file proposes the next number after its own highest: the same for both.
    expect(numbers[0]).toMatch(/^FAC-\d{4}-\d{4}$/);
    expect(numbers[1]).toBe(numbers[0]);
    proposed = numbers[0]!;
  });

  it('keeps the number of the first desktop to reach the service and renumbers the other, saying so', async () => {
    expect(ids).toHaveLength(2);
    link.restore();
    for (const app of desktops) await syncNow(app);

    const kept = desktops.map((app, index) => numberOf(app, ids[index]!) === proposed);
    expect(kept.filter(Boolean)).toHaveLength(1);
    const renumbered = kept.indexOf(false);
    const app = desktops[renumbered]!;
    const now = numberOf(app, ids[renumbered]!)!;
    expect(now).toMatch(/^FAC-\d{4}-\d{4}$/);
    expect(now).not.toBe(proposed);
    await waitUntil(
      async () =>
        (await toasts(app)).includes(
          `${proposed} est devenu ${now} : un autre poste a émis ce numéro en premier`,
        ),
      'the renumbering notice',
    );
    expect((await toasts(desktops[1 - renumbered]!)).filter((text) => text.includes('est devenu'))).toEqual(
      [],
    );
  });

  it('lists the same two invoices on both desktops', async () => {
    expect(ids).toHaveLength(2);
    for (const app of desktops) await syncNow(app);
    const numbers = ids.map((id, index) => numberOf(desktops[index]!, id)!);
    for (const app of desktops) {
      expect(ids.map((id) => numberOf(app, id))).toEqual(numbers);
      expect(await listedInvoices(app, numbers)).toEqual(numbers);
    }
  });

  it('removes from the other desktop an invoice deleted on one', async () => {
    expect(ids).toHaveLength(2);
    const [first, second] = desktops;
    const gone = numberOf(first, ids[1]!)!;
    const kept = numberOf(first, ids[0]!)!;
    await listedInvoices(first, [gone]);
    await rowAction(first, `[data-document="${gone}"]`, 'delete');
    await (await find(first, '.dialog .widget-button-danger')).click();
    await waitUntil(
      () =>
        first.profile.query(`SELECT 1 FROM invoices WHERE id = '${ids[1]}' AND deleted_at IS NOT NULL`)
          .length === 1,
      'the deletion stored',
    );

    await syncNow(first);
    await syncNow(second);
    for (const app of desktops) {
      expect(app.profile.query(`SELECT 1 FROM invoices WHERE id = '${ids[1]}'`)).toEqual([]);
      expect(await listedInvoices(app, [kept, gone])).toEqual([kept]);
    }
  });
});
