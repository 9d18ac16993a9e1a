// The tracking conventions of every screen write, against the real SQL bridge: who owns a new row, which
// clock stamps it, and what a soft deletion touches per table.

import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import { execute, resetSharedHandle, select } from './sql';
import { insertTracked, softDeleteTracked, updateTracked } from './tracked';

const SQLITE_NOW = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/;
const ISO_FORM = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;
const OLD = '2024-01-01 00:00:00';

describe.skipIf(!harnessAvailable())('writing tracked rows', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
  });
  afterAll(() => harness.stop());
  beforeEach(async () => {
    for (const table of ['clients', 'commerciaux', 'products', 'users', 'workspaces']) {
      await execute(`DELETE FROM ${table}`);
    }
    await execute(
      `INSERT INTO workspaces (id, name, is_dirty, created_at, updated_at) VALUES ('ws-1', 'Atlas', 0, $1, $1)`,
      [OLD],
    );
  });

  const row = async (table: string, id: string) =>
    (await select<Record<string, unknown>>(`SELECT * FROM ${table} WHERE id = $1`, [id]))[0];

  it('gives a new client its workspace, the first user (or the unknown user) and the database clock', async () => {
    // No users yet: the row names the unknown user, which the database refuses.
    await expect(
      insertTracked('clients', { id: 'client-1', name: 'Karim', email: 'k@x.ma' }, { workspaceId: 'ws-1' }),
    ).rejects.toMatch(/FOREIGN KEY/);

    await execute(
      `INSERT INTO users (id, name, email, created_at, updated_at) VALUES ('u-1', 'A', 'a@x.ma', $1, $1)`,
      [OLD],
    );
    await insertTracked(
      'clients',
      { id: 'client-1', name: 'Karim', email: 'k@x.ma' },
      { workspaceId: 'ws-1' },
    );
    const client = await row('clients', 'client-1');
    expect(client).toMatchObject({ workspace_id: 'ws-1', user_id: 'u-1', is_dirty: 1, deleted_at: null });
    expect(client?.created_at).toMatch(SQLITE_NOW);
    expect(client?.updated_at).toBe(client?.created_at);
  });

  it('gives a new product only its workspace', async () => {
    await insertTracked(
      'products',
      { id: 'prod-1', sku: 'A', designation: 'A', base_price_ht: 1 },
      { workspaceId: 'ws-1' },
    );
    expect(await row('products', 'prod-1')).toMatchObject({ workspace_id: 'ws-1', is_dirty: 1 });
  });

  it('marks an update dirty with a new updated_at and leaves the creation alone', async () => {
    await execute(
      `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, is_dirty, created_at, updated_at)
       VALUES ('prod-1', 'ws-1', 'A', 'A', 1, 0, $1, $1)`,
      [OLD],
    );
    const result = await updateTracked('products', 'prod-1', { designation: 'B' });
    expect(result.rowsAffected).toBe(1);
    const product = await row('products', 'prod-1');
    expect(product).toMatchObject({ designation: 'B', is_dirty: 1, created_at: OLD });
    expect(product?.updated_at).toMatch(SQLITE_NOW);
  });

  it('stamps the workspace row with the interface clock in the ISO form', async () => {
    await updateTracked('workspaces', 'ws-1', { name: 'Atlas Négoce' });
    const workspace = await row('workspaces', 'ws-1');
    expect(workspace).toMatchObject({ name: 'Atlas Négoce', is_dirty: 1, created_at: OLD });
    expect(workspace?.updated_at).toMatch(ISO_FORM);
  });

  it.each([
    ['products', false],
    ['commerciaux', true],
  ] as const)('soft-deletes a row of %s (updated_at moved: %s)', async (table, touched) => {
    const extra =
      table === 'products'
        ? ", sku, designation, base_price_ht) VALUES ('x', 'ws-1', $1, $1, 0, 'A', 'A', 1)"
        : ", name) VALUES ('x', 'ws-1', $1, $1, 0, 'A')";
    await execute(`INSERT INTO ${table} (id, workspace_id, created_at, updated_at, is_dirty${extra}`, [OLD]);
    await softDeleteTracked(table, 'x');
    const deleted = await row(table, 'x');
    expect(deleted?.deleted_at).toMatch(SQLITE_NOW);
    expect(deleted?.is_dirty).toBe(1);
    if (touched) expect(deleted?.updated_at).toMatch(SQLITE_NOW);
    else expect(deleted?.updated_at).toBe(OLD);
  });

  it('refuses a column name that is not one', async () => {
    await expect(updateTracked('products', 'x', { 'sku = 1; --': 'A' })).rejects.toThrow(/Not a column name/);
  });
});
