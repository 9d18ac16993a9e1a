// The dashboard's reads against the real SQL bridge: what the counters, curves and recent list take in
// (every workspace and type; deleted rows in the counters and recent list only), which cheques the
// calendar reads, and the sales window of the stock alerts.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { execute, resetSharedHandle } from '../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import { loadCounters, loadHistories, loadRecentDocuments, loadStockAlerts } from './queries';

async function insertDocument(
  id: string,
  type: string,
  workspace: string,
  createdAt: string,
  options: { deleted?: boolean; total?: number; client?: string | null; status?: string } = {},
): Promise<void> {
  await execute(
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, total, status,
                           created_at, updated_at, deleted_at)
     VALUES ($1, 'u-1', $2, $3, $4, $5, '2026-12-01', $6, $7, $8, $8, $9)`,
    [
      id,
      options.client === undefined ? 'c-1' : options.client,
      workspace,
      type,
      `N-${id}`,
      options.total ?? 100,
      options.status ?? 'DRAFT',
      createdAt,
      options.deleted ? createdAt : null,
    ],
  );
}

describe.skipIf(!harnessAvailable())('dashboard reads on the database', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'One', datetime('now'), datetime('now')),
              ('ws-2', 'Two', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO users (id, name, email, created_at, updated_at) VALUES ('u-1', 'U', 'u@x.ma', datetime('now'), datetime('now'))`,
    );
    // Clients over three days of two workspaces, one deleted; the ISO and the SQLite forms mixed.
    await execute(
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, deleted_at) VALUES
         ('c-1', 'u-1', 'ws-1', 'Épicerie Al Baraka', 'a@x.ma', '2026-12-01 09:00:00', '2026-12-01 09:00:00', NULL),
         ('c-2', 'u-1', 'ws-2', 'Anfa', 'b@x.ma', '2026-12-01T22:10:00.000Z', '2026-12-01T22:10:00.000Z', NULL),
         ('c-3', 'u-1', 'ws-1', 'Tazi', 'c@x.ma', '2026-12-03 10:00:00', '2026-12-03 10:00:00', NULL),
         ('c-4', 'u-1', 'ws-2', 'Gone', 'd@x.ma', '2026-12-04 10:00:00', '2026-12-04 10:00:00', datetime('now'))`,
    );
    await insertDocument('f-1', 'FACTURE', 'ws-1', '2026-12-01 08:00:00', { status: 'PAID' });
    await insertDocument('f-2', 'FACTURE', 'ws-2', '2026-12-02 08:00:00', { client: 'c-2' });
    await insertDocument('f-3', 'FACTURE', 'ws-1', '2026-12-02 09:00:00', { deleted: true });
    await insertDocument('a-1', 'AVOIR', 'ws-1', '2026-12-05 08:00:00', { total: -109.14 });
    await insertDocument('d-1', 'DEVIS', 'ws-2', '2026-12-06 08:00:00', { client: 'c-4' });
    await insertDocument('b-1', 'BON_LIVRAISON', 'ws-1', '2026-12-07 08:00:00', { deleted: true });
    await insertDocument('p-1', 'PROFORMA', 'ws-1', '2026-12-08T08:00:00.000Z');
  });
  afterAll(() => harness.stop());

  it('counts every row of each table: every workspace, every document type, deleted rows too', async () => {
    expect(await loadCounters()).toEqual({ invoices: 7, clients: 4, products: 0, payments: 0 });
  });

  it('counts the first days of live rows, oldest first; only invoices among the documents', async () => {
    const histories = await loadHistories();
    // Invoices: 1 on the 1st, 1 live on the 2nd (the deleted one is left out); the other types never.
    expect(histories.invoices).toEqual([1, 1]);
    // Clients: both forms of the 1st fall on one day; the deleted client of the 4th is left out.
    expect(histories.clients).toEqual([2, 1]);
    expect(histories.products).toEqual([]);
  });

  it('keeps at most seven days, the first ones', async () => {
    for (let day = 10; day < 20; day++) {
      await execute(
        `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, stock, created_at, updated_at)
         VALUES ($1, 'ws-1', $1, 'P', 1, 10, $2, $2)`,
        [`pr-${day}`, `2026-11-${day} 12:00:00`],
      );
    }
    await execute(`UPDATE products SET created_at = '2026-11-10 18:00:00' WHERE id = 'pr-11'`);
    expect((await loadHistories()).products).toEqual([2, 1, 1, 1, 1, 1, 1]);
    await execute(`DELETE FROM products`);
  });

  it('lists the five newest documents of any type and workspace, deleted ones too, without a client as well', async () => {
    const recent = await loadRecentDocuments();
    expect(
      recent.map((document) => [document.documentType, document.invoiceNumber, document.clientName]),
    ).toEqual([
      ['PROFORMA', 'N-p-1', 'Épicerie Al Baraka'],
      ['BON_LIVRAISON', 'N-b-1', 'Épicerie Al Baraka'],
      ['DEVIS', 'N-d-1', 'Gone'],
      ['AVOIR', 'N-a-1', 'Épicerie Al Baraka'],
      ['FACTURE', 'N-f-3', 'Épicerie Al Baraka'],
    ]);
    expect(recent[3]?.total).toBe(-109.14);
  });

  it('counts payments of every method, workspace and state', async () => {
    await execute(
      `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, due_date,
                             deposit_status, created_at, updated_at, deleted_at) VALUES
         ('pay-1', 'f-1', 'c-1', 'u-1', 'ws-1', 300, 'TRAITE', '2026-12-20', 'IMPAYE', '2026-12-01', '2026-12-01', NULL),
         ('pay-2', 'f-1', 'c-1', 'u-1', 'ws-1', 50, 'CASH', NULL, NULL, '2026-12-01', '2026-12-01', NULL),
         ('pay-3', 'f-1', 'c-1', 'u-1', 'ws-1', 50, 'CHECK', NULL, NULL, '2026-12-01', '2026-12-01', datetime('now')),
         ('pay-4', 'f-2', 'c-2', 'u-1', 'ws-2', 50, 'CHECK', NULL, NULL, '2026-12-02', '2026-12-02', NULL)`,
    );
    expect((await loadCounters()).payments).toBe(4);
    expect((await loadHistories()).payments).toEqual([2, 1]);
  });

  it('reckons the stock alerts from the last 30 days of lines of live documents, retired lines left out', async () => {
    await execute(
      `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, stock, is_active, created_at, updated_at, deleted_at) VALUES
         ('pr-a', 'ws-1', 'SKU-A', 'Huile 5 L', 1, 5, 1, datetime('now'), datetime('now'), NULL),
         ('pr-b', 'ws-1', 'SKU-B', 'Sucre 1 kg', 1, 20, 1, datetime('now'), datetime('now'), NULL),
         ('pr-c', 'ws-2', 'SKU-C', 'Thé vert', 1, 0, 1, datetime('now'), datetime('now'), NULL),
         ('pr-d', 'ws-1', 'SKU-D', 'Inactive', 1, 0, 0, datetime('now'), datetime('now'), NULL),
         ('pr-e', 'ws-1', 'SKU-E', 'Deleted', 1, 0, 1, datetime('now'), datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, created_at, updated_at, deleted_at) VALUES
         ('l-1', 'f-1', 'x', 40, 1, 40, 'SKU-A', datetime('now', '-2 days'), datetime('now'), NULL),
         ('l-2', 'a-1', 'x', 20, 1, 20, 'SKU-A', datetime('now', '-29 days'), datetime('now'), NULL),
         ('l-3', 'a-1', 'x', 500, 1, 500, 'SKU-A', datetime('now', '-40 days'), datetime('now'), NULL),
         ('l-4', 'f-2', 'x', 60, 1, 60, 'SKU-B', datetime('now', '-1 days'), datetime('now'), NULL),
         -- the same sale retired by four saves of its document, and a sale of a deleted document
         ('r-5', 'f-2', 'x', 60, 1, 60, 'SKU-B', datetime('now', '-1 days'), datetime('now'), datetime('now')),
         ('r-6', 'f-2', 'x', 60, 1, 60, 'SKU-B', datetime('now', '-1 days'), datetime('now'), datetime('now')),
         ('r-7', 'f-2', 'x', 60, 1, 60, 'SKU-B', datetime('now', '-1 days'), datetime('now'), datetime('now')),
         ('r-8', 'f-2', 'x', 60, 1, 60, 'SKU-B', datetime('now', '-1 days'), datetime('now'), datetime('now')),
         ('r-9', 'f-3', 'x', 900, 1, 900, 'SKU-B', datetime('now', '-1 days'), datetime('now'), NULL)`,
    );
    const alerts = await loadStockAlerts();
    expect(alerts.map((alert) => [alert.sku, alert.stock, alert.dailyVelocity, alert.daysRemaining])).toEqual(
      [
        ['SKU-C', 0, 0, 0],
        ['SKU-A', 5, 2, 2.5],
      ],
    );
  });

  it('lists a product whose stock lasts under a week, and any out of stock that did not sell', async () => {
    await execute(
      `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, stock, is_active, created_at, updated_at) VALUES
         ('pr-f', 'ws-1', 'SKU-F', 'Seven days exactly', 1, 14, 1, datetime('now'), datetime('now')),
         ('pr-g', 'ws-1', 'SKU-G', 'Six and a half days', 1, 13, 1, datetime('now'), datetime('now')),
         ('pr-h', 'ws-1', '', 'No code, below zero', 1, -2, 1, datetime('now'), datetime('now')),
         ('pr-i', 'ws-1', 'SKU-I', 'Only returned', 1, 0, 1, datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, created_at, updated_at) VALUES
         ('l-5', 'f-1', 'x', 60, 1, 60, 'SKU-F', datetime('now', '-3 days'), datetime('now')),
         ('l-6', 'f-1', 'x', 60, 1, 60, 'SKU-G', datetime('now', '-3 days'), datetime('now')),
         ('l-7', 'a-1', 'x', -10, 1, -10, 'SKU-I', datetime('now', '-3 days'), datetime('now'))`,
    );
    const alerts = await loadStockAlerts();
    expect(alerts.map((alert) => [alert.sku, alert.stock, alert.dailyVelocity, alert.daysRemaining])).toEqual(
      [
        ['SKU-C', 0, 0, 0],
        ['', -2, 0, 0],
        ['SKU-I', 0, 0, 0],
        ['SKU-A', 5, 2, 2.5],
        ['SKU-G', 13, 2, 6.5],
      ],
    );
  });
});
