// The start page after the first sign-in on the demonstration wholesaler: the counters match the file,
// the stock alerts and the maturity calendar are filled, and a move made in the calendar is stored and
// shown by the portfolio.

import { By } from 'selenium-webdriver';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import type { App } from './support/app';
import { CloudService } from './support/cloud';
import { openSection } from './support/page';
import { signIn, startOn, waitUntil } from './support/signIn';
import { stockAlerts } from '../ui/dashboard/stockVelocity';

const WORKSPACE = 'ws-atlas-distribution';

describe('the dashboard on the demonstration data', () => {
  let cloud: CloudService;
  let app: App;

  beforeAll(async () => {
    cloud = await CloudService.start();
    app = await startOn(cloud);
    await signIn(app);
    await waitUntil(
      async () => (await app.driver.findElements(By.css('.dashboard[data-loaded="true"]'))).length > 0,
      'the dashboard data',
    );
  });

  afterAll(async () => {
    await app?.close();
    await cloud?.stop();
  });

  const text = (selector: string) =>
    app.driver.executeScript<string | null>(
      'return document.querySelector(arguments[0])?.textContent ?? null',
      selector,
    );

  it('counts every row of the file in the counters', async () => {
    const [counts] = app.profile.query<Record<string, number>>(
      `SELECT (SELECT COUNT(*) FROM invoices) AS invoices, (SELECT COUNT(*) FROM clients) AS clients,
              (SELECT COUNT(*) FROM products) AS products, (SELECT COUNT(*) FROM payments) AS payments`,
    );
    for (const [key, count] of Object.entries(counts ?? {})) {
      expect(count).toBeGreaterThan(0);
      await waitUntil(
        async () =>
          (await text(`[data-counter="${key}"] .dashboard-counter-value`))?.replace(/\s/g, '') ===
          String(count),
        `the ${key} counter to read ${count}`,
      );
    }
    // The demonstration spans months: every card draws a real curve of several days.
    const curves = await app.driver.findElements(By.css('.dashboard-counter svg.sparkline'));
    expect(curves).toHaveLength(4);
  });

  it('lists the five newest documents and the products running out', async () => {
    const recent = await app.driver.findElements(By.css('.dashboard-recent-row'));
    expect(recent).toHaveLength(5);
    // The alerts the rule gives for what the file holds, soonest empty first: the page shows exactly those.
    const products = app.profile.query<{ sku: string; designation: string; stock: number }>(
      `SELECT sku, designation, stock FROM products WHERE deleted_at IS NULL AND is_active = 1 ORDER BY rowid`,
    );
    const sold = app.profile.query<{ sku: string | null; total_qty: number | null }>(
      `SELECT li.sku, SUM(li.quantity) AS total_qty FROM line_items li JOIN invoices i ON i.id = li.invoice_id
        WHERE li.created_at >= date('now', '-30 days') AND li.deleted_at IS NULL AND i.deleted_at IS NULL
        GROUP BY li.sku`,
    );
    const expected = stockAlerts(
      products,
      sold.map((row) => ({ sku: row.sku, totalQty: row.total_qty })),
    );
    expect(expected.some((alert) => alert.stock <= 0)).toBe(true);
    expect(expected.some((alert) => alert.stock > 0)).toBe(true);
    const shown = await app.driver.executeScript<string[]>(
      `return [...document.querySelectorAll('.dashboard-alert-row')].map((row) => row.dataset.alertSku)`,
    );
    expect(shown).toEqual(expected.map((alert) => alert.sku));
  });

  it("shows the workspace's cheques and bills in the calendar's buckets", async () => {
    const [{ count } = { count: 0 }] = app.profile.query<{ count: number }>(
      `SELECT COUNT(*) AS count FROM payments
        WHERE workspace_id = '${WORKSPACE}' AND deleted_at IS NULL AND method IN ('CHECK', 'TRAITE')`,
    );
    expect(count).toBeGreaterThan(20);
    const counts = await app.driver.executeScript<number[]>(
      `return [...document.querySelectorAll('.dashboard-bucket-count')].map((el) => parseInt(el.textContent, 10))`,
    );
    expect(counts.reduce((sum, n) => sum + n, 0)).toBe(count);
    expect(
      await app.driver.findElement(By.css('.dashboard-calendar table')).getAttribute('aria-rowcount'),
    ).toBe(String(count + 1));

    await app.driver.findElement(By.css('.dashboard-bucket[data-bucket="overdue"]')).click();
    expect(await text('.dashboard-filter-state')).toContain('overdue');
    const shown = await app.driver
      .findElement(By.css('.dashboard-calendar table'))
      .getAttribute('aria-rowcount');
    expect(Number(shown) - 1).toBe(counts[0]);
    await app.driver.findElement(By.css('.dashboard-bucket[data-bucket="overdue"]')).click();
    expect(await text('.dashboard-filter-state')).toBe('Tous les documents');
  });

  it('moves a held cheque to collection from the calendar, and the portfolio shows it there', async () => {
    const [held] = app.profile.query<{ id: string; cheque_number: string; method: string }>(
      `SELECT id, cheque_number, method FROM payments
        WHERE workspace_id = '${WORKSPACE}' AND deposit_status = 'PORTEFEUILLE' AND method = 'CHECK'
        ORDER BY due_date LIMIT 1`,
    );
    if (held === undefined) throw new Error('the demonstration has no held cheque');
    const row = `.dashboard-calendar [data-payment="${held.id}"]`;

    const search = await app.driver.findElement(
      By.css('.dashboard-calendar input[data-field="calendar-search"]'),
    );
    await search.sendKeys(held.cheque_number);
    await waitUntil(
      async () =>
        (await app.driver.findElements(By.css('.dashboard-calendar tbody tr[data-payment]'))).length === 1,
      'the cheque alone in the calendar',
    );
    // A synchronisation run merges the cloud's rows and holds the database while it writes; the move is
    // made between runs, as a person would see it take effect.
    await waitUntil(
      async () =>
        (await app.driver.findElement(By.css('.dashboard-sync-now')).getAttribute('disabled')) === null,
      'no synchronisation in flight',
    );
    await app.driver.findElement(By.css(`${row} .rowmenu-button`)).click();
    const entries = await app.driver.findElements(By.css('[role="menuitem"]'));
    const labels = await Promise.all(entries.map((entry) => entry.getAttribute('textContent')));
    expect(labels).toEqual([
      "Remettre à l'encaissement",
      "Confirmer l'Encaissement",
      'Déclarer comme Impayé',
      'Voir la facture',
    ]);
    await app.driver.findElement(By.css('[role="menuitem"][data-action="submit"]')).click();

    await waitUntil(
      () =>
        app.profile.query(
          `SELECT 1 FROM payments WHERE id = '${held.id}' AND deposit_status = 'REMIS_ENCAISSEMENT' AND is_dirty = 1`,
        ).length === 1,
      'the new place stored for synchronisation',
    );
    await waitUntil(
      async () =>
        (await app.driver.findElement(By.css(row)).getAttribute('data-status')) === 'REMIS_ENCAISSEMENT',
      'the calendar to show the new place',
    );

    await openSection(app, 'Portefeuille');
    await app.driver.findElement(By.css(`.portfolio-screen [data-tab="${held.method}"]`)).click();
    await app.driver
      .findElement(By.css('.portfolio-screen input[data-field="filter"]'))
      .sendKeys(held.cheque_number);
    await waitUntil(
      async () =>
        (await app.driver.findElements(By.css(`.portfolio-screen [data-payment="${held.id}"] [data-status]`)))
          .length === 1,
      'the cheque in the portfolio',
    );
    expect(
      await app.driver
        .findElement(By.css(`.portfolio-screen [data-payment="${held.id}"] [data-status]`))
        .getAttribute('data-status'),
    ).toBe('REMIS_ENCAISSEMENT');
  });
});
