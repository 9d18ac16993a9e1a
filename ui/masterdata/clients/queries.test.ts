// The clients screen's statements against the real SQL bridge.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { execute, resetSharedHandle, select } from '../../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../../testing/harness';
import {
  type ClientDraft,
  clientsPage,
  countClients,
  deleteClient,
  emptyDraft,
  loadRepresentativeOptions,
  saveClient,
} from './queries';

const now = "datetime('now')";

async function addWorkspace(id: string) {
  await execute(`INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ($1, $1, ${now}, ${now})`, [
    id,
  ]);
}

async function addUser(id: string) {
  await execute(`INSERT INTO users (id, email, created_at, updated_at) VALUES ($1, $2, ${now}, ${now})`, [
    id,
    `${id}@example.ma`,
  ]);
}

async function addRepresentative(id: string, name: string, workspace: string, active = 1, rate = 0.05) {
  await execute(
    `INSERT INTO commerciaux (id, workspace_id, name, commission_rate, is_active, created_at, updated_at)
     VALUES ($1, $2, $3, $4, $5, ${now}, ${now})`,
    [id, workspace, name, rate, active],
  );
}

async function addClient(
  id: string,
  fields: { name: string; email?: string; commercial?: string; workspace?: string; city?: string | null },
) {
  await execute(
    `INSERT INTO clients (id, user_id, workspace_id, name, email, city, status, commercial_id, created_at, updated_at)
     VALUES ($1, 'user-1', $2, $3, $4, $5, NULL, $6, ${now}, ${now})`,
    [
      id,
      fields.workspace ?? 'ws-1',
      fields.name,
      fields.email ?? id,
      fields.city ?? null,
      fields.commercial ?? null,
    ],
  );
}

const draft = (fields: Partial<ClientDraft>): ClientDraft => ({ ...emptyDraft(), ...fields });

interface StoredClient {
  id: string;
  user_id: string;
  workspace_id: string;
  name: string;
  email: string;
  city: string;
  commercial_id: string | null;
  status: string;
  is_dirty: number;
  created_at: string;
  updated_at: string;
  deleted_at: string | null;
  country: string;
}

const loadClients = () => clientsPage('', 0, -1);
const stored = () => select<StoredClient>('SELECT * FROM clients ORDER BY id');
const DB_TIME = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/;

describe.skipIf(!harnessAvailable())('clients in the database', () => {
  let harness: Harness;

  beforeEach(async () => {
    resetSharedHandle();
    harness = await startHarness();
    await addWorkspace('ws-1');
    await addWorkspace('ws-2');
    await addUser('user-1');
  });
  afterEach(() => harness.stop());

  it('lists undeleted clients of every workspace by name, with representative names from an outer join', async () => {
    await addRepresentative('rep-1', 'Karim', 'ws-1');
    await addClient('c-1', { name: 'Zineb Distribution', commercial: 'rep-1' });
    await addClient('c-2', { name: 'Atlas', workspace: 'ws-2', city: '' });
    // Its representative row has been removed by synchronisation: the client stays listed.
    await addClient('c-3', { name: 'Marjane Gros', commercial: 'rep-gone' });
    await addClient('c-4', { name: '' });
    await addClient('c-5', { name: 'Deleted Co' });
    await execute(`UPDATE clients SET deleted_at = ${now} WHERE id = 'c-5'`);

    const list = await loadClients();

    expect(list.map((c) => [c.id, c.name, c.commercial_id, c.commercial_name])).toEqual([
      ['c-4', 'Unnamed Client', null, null],
      ['c-2', 'Atlas', null, null],
      ['c-3', 'Marjane Gros', 'rep-gone', null],
      ['c-1', 'Zineb Distribution', 'rep-1', 'Karim'],
    ]);
    expect(list[1]).toMatchObject({ city: 'Casablanca', status: 'ACTIVE', phone: '', ice: '', address: '' });
  });

  describe('filtering and paging', () => {
    beforeEach(async () => {
      await addClient('c-1', { name: 'ATLAS NÉGOCE' });
      await addClient('c-2', { name: 'Bab Souk' });
      await addClient('c-3', { name: 'Rif Import' });
      await addClient('c-4', { name: 'Électricité 100%' });
      await execute(`UPDATE clients SET ice = '001524871000042' WHERE id = 'c-1'`);
      await execute(`UPDATE clients SET ice = 'AB12' WHERE id = 'c-3'`);
    });

    it.each([
      ['', ['ATLAS NÉGOCE', 'Bab Souk', 'Rif Import', 'Électricité 100%']],
      ['atlas négoce', ['ATLAS NÉGOCE']],
      ['SOUK', ['Bab Souk']],
      ['electricite', ['Électricité 100%']],
      // "%" and "_" are looked for as themselves.
      ['0%', ['Électricité 100%']],
      ['_', []],
      ['1524', ['ATLAS NÉGOCE']],
      ['AB12', ['Rif Import']],
      // The ICE is matched on the exact characters; the name test does not find "ab12" either.
      ['ab12', []],
      // Three characters and more go through the search index first, with the same results.
      ['4871000', ['ATLAS NÉGOCE']],
      ['B12', ['Rif Import']],
      ['b12', []],
      ['NÉGO', ['ATLAS NÉGOCE']],
      ['zzz', []],
      // One or two characters go through it too, by the runs they start, the texts' last ones included.
      ['é', ['ATLAS NÉGOCE', 'Électricité 100%']],
      ['RI', ['Rif Import', 'Électricité 100%']],
      ['AB', ['Bab Souk', 'Rif Import']],
      ['42', ['ATLAS NÉGOCE']],
      ['2', ['ATLAS NÉGOCE', 'Rif Import']],
      ['1', ['ATLAS NÉGOCE', 'Rif Import', 'Électricité 100%']],
      ['w', []],
    ])('%j keeps %j, counted as listed', async (filter, names) => {
      expect((await clientsPage(filter, 0, -1)).map((c) => c.name)).toEqual(names);
      expect(await countClients(filter)).toBe(names.length);
    });

    it('reads pages that follow each other without overlap, also among equal names', async () => {
      await addClient('c-0', { name: 'Bab Souk' });
      const pages = [await clientsPage('', 0, 2), await clientsPage('', 2, 2), await clientsPage('', 4, 2)];
      expect(pages.map((page) => page.map((c) => c.id))).toEqual([['c-1', 'c-0'], ['c-2', 'c-3'], ['c-4']]);
      // Found by name and by ICE, in one order across the pages.
      const found = await Promise.all([0, 1, 2, 3].map((offset) => clientsPage('1', offset, 1)));
      expect(found.map((page) => page.map((c) => c.id))).toEqual([['c-1'], ['c-3'], ['c-4'], []]);
    });

    it('finds the texts of rows as they were last written, by the form or by synchronisation', async () => {
      await saveClient(draft({ name: 'Wafa Gros', ice: '777' }), 'c-2', 'ws-1');
      await execute(`UPDATE clients SET ice = NULL WHERE id = 'c-3'`);
      // A synchronised row arrives as an upsert of every column, or as a new row.
      await execute(
        `INSERT INTO clients (id, user_id, workspace_id, name, email, ice, created_at, updated_at)
         VALUES ('c-1', 'user-1', 'ws-1', 'Zagora Frères', 'c-1', '9', ${now}, ${now})
         ON CONFLICT (id) DO UPDATE SET name = excluded.name, ice = excluded.ice`,
      );
      await addClient('c-9', { name: 'Ouarzazate Wholesale' });
      await execute(`DELETE FROM clients WHERE id = 'c-4'`);
      const cases: [string, string[]][] = [
        ['w', ['Ouarzazate Wholesale', 'Wafa Gros']],
        ['77', ['Wafa Gros']],
        ['souk', []],
        ['ab', []],
        ['freres', ['Zagora Frères']],
        ['9', ['Zagora Frères']],
        ['1', []],
        ['é', ['Ouarzazate Wholesale', 'Zagora Frères']],
      ];
      for (const [filter, names] of cases) {
        expect(
          (await clientsPage(filter, 0, -1)).map((c) => c.name),
          filter,
        ).toEqual(names);
        expect(await countClients(filter), filter).toBe(names.length);
      }
    });
  });

  it('offers the active, undeleted representatives of the given workspace only', async () => {
    await addRepresentative('rep-b', 'Badr', 'ws-1', 1, 0.125);
    await addRepresentative('rep-a', 'Amal', 'ws-1');
    await addRepresentative('rep-off', 'Inactive', 'ws-1', 0);
    await addRepresentative('rep-other', 'Other workspace', 'ws-2');
    await addRepresentative('rep-del', 'Deleted', 'ws-1');
    await execute(`UPDATE commerciaux SET deleted_at = ${now} WHERE id = 'rep-del'`);

    expect(await loadRepresentativeOptions('ws-1')).toEqual([
      { id: 'rep-a', name: 'Amal', commission_rate: 0.05 },
      { id: 'rep-b', name: 'Badr', commission_rate: 0.125 },
    ]);
  });

  it('creates a client for the first user and the given workspace, marked dirty and time-stamped', async () => {
    await addRepresentative('rep-1', 'Karim', 'ws-2');
    const outcome = await saveClient(
      draft({ name: 'Souss Trading', email: 'achat@souss.ma', commercialId: 'rep-1' }),
      null,
      'ws-2',
    );

    expect(outcome).toEqual({ ok: true });
    const [row] = await stored();
    expect(row).toMatchObject({
      user_id: 'user-1',
      workspace_id: 'ws-2',
      name: 'Souss Trading',
      email: 'achat@souss.ma',
      city: 'Casablanca',
      commercial_id: 'rep-1',
      status: 'ACTIVE',
      is_dirty: 1,
      deleted_at: null,
    });
    expect(row?.id).toMatch(/^client-\d+$/);
    expect(row?.created_at).toMatch(DB_TIME);
    expect(row?.updated_at).toBe(row?.created_at);
  });

  it('updates only its own columns, keeping workspace, status and the cloud-owned ones', async () => {
    await addClient('c-1', { name: 'Old', workspace: 'ws-2', commercial: 'rep-x' });
    await execute(
      `UPDATE clients SET is_dirty = 0, status = 'INACTIVE', updated_at = '2020-01-01 00:00:00' WHERE id = 'c-1'`,
    );

    const outcome = await saveClient(
      draft({ name: '  ', email: 'new@example.ma', city: '', commercialId: '' }),
      'c-1',
      'ws-1',
    );

    expect(outcome).toEqual({ ok: true });
    const [row] = await stored();
    expect(row).toMatchObject({
      workspace_id: 'ws-2',
      name: '  ',
      email: 'new@example.ma',
      city: '',
      commercial_id: null,
      status: 'INACTIVE',
      country: 'MA',
      is_dirty: 1,
    });
    expect(row?.updated_at).not.toBe('2020-01-01 00:00:00');
    expect(row?.updated_at).toMatch(DB_TIME);
  });

  it('refuses an empty name without writing', async () => {
    expect(await saveClient(draft({ name: '' }), null, 'ws-1')).toEqual({ ok: false, error: 'nameRequired' });
    expect(await stored()).toEqual([]);
  });

  describe('refusals by the database come back as failures', () => {
    it.each([
      ['a second client without e-mail for the same user and workspace', ''],
      ['an e-mail already used, even by a client deleted but not yet synchronised', 'dup@example.ma'],
    ])('%s', async (_case, email) => {
      await addClient('c-1', { name: 'First', email });
      await deleteClient('c-1');
      vi.spyOn(console, 'error').mockImplementation(() => {});

      const outcome = await saveClient(draft({ name: 'Second', email }), null, 'ws-1');

      expect(outcome).toMatchObject({ ok: false, error: 'failed' });
      expect(await stored()).toHaveLength(1);
      vi.restoreAllMocks();
    });

    it('while users is empty the row names "unknown-user" and is refused', async () => {
      await execute('DELETE FROM users');
      vi.spyOn(console, 'error').mockImplementation(() => {});

      const outcome = await saveClient(draft({ name: 'Orphan' }), null, 'ws-1');

      expect(outcome).toMatchObject({ ok: false, error: 'failed' });
      const sent = harness.sent.at(-1)?.args as { values: unknown[] };
      expect(sent.values).toContain('unknown-user');
      vi.restoreAllMocks();
    });

    it('the same e-mail in another workspace is accepted', async () => {
      await addClient('c-1', { name: 'First', email: '' });
      expect(await saveClient(draft({ name: 'Second' }), null, 'ws-2')).toEqual({ ok: true });
    });
  });

  it('soft-deletes: hidden from the list, still in the table, dirty, updated_at untouched', async () => {
    await addClient('c-1', { name: 'Gone' });
    await addClient('c-2', { name: 'Kept' });
    await execute(`UPDATE clients SET is_dirty = 0, updated_at = '2020-01-01 00:00:00'`);

    await deleteClient('c-1');

    expect((await loadClients()).map((c) => c.id)).toEqual(['c-2']);
    const [gone] = await stored();
    expect(gone).toMatchObject({ id: 'c-1', is_dirty: 1, updated_at: '2020-01-01 00:00:00' });
    expect(gone?.deleted_at).toMatch(DB_TIME);
  });
});
