// The drivers list and the new-driver insert against the real SQL bridge.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { createIds } from '../../data/ids';
import { execute, resetSharedHandle, select } from '../../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../../testing/harness';
import { createDriver, type DriverRow, filterDrivers, isIncomplete, listDrivers } from './queries';

const SQLITE_NOW = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/;

describe('filtering the list', () => {
  const driver = (name: string, plate: string | null): DriverRow => ({
    id: `driver-${name}`,
    name,
    phone: null,
    license_plate: plate,
    is_active: 1,
  });
  const rows = [driver('Karim Bennani', '12-A-3456'), driver('Unknown Driver', null), driver('Said', 'B-77')];

  it.each([
    ['', ['Karim Bennani', 'Unknown Driver', 'Said']],
    ['a-34', ['Karim Bennani']],
    ['unknown', ['Unknown Driver']],
    ['SAID', ['Said']],
    ['b-7', ['Said']],
    ['a', ['Karim Bennani', 'Said']],
    ['zz', []],
  ])('%j keeps %j', (text, names) => {
    expect(filterDrivers(rows, text).map((row) => row.name)).toEqual(names);
  });
});

describe('a complete new driver', () => {
  it.each([
    [{ name: 'A', phone: '1', licensePlate: 'P' }, false],
    [{ name: 'A', phone: '   ', licensePlate: 'P' }, false],
    [{ name: '', phone: '1', licensePlate: 'P' }, true],
    [{ name: 'A', phone: '', licensePlate: 'P' }, true],
    [{ name: 'A', phone: '1', licensePlate: '' }, true],
  ])('%j incomplete: %s', (driver, incomplete) => {
    expect(isIncomplete(driver)).toBe(incomplete);
  });
});

describe.skipIf(!harnessAvailable())('drivers on the database', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
    for (const id of ['ws-1', 'ws-2']) {
      await execute(
        `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ($1, $1, datetime('now'), datetime('now'))`,
        [id],
      );
    }
  });
  afterAll(() => harness.stop());

  it('inserts the typed values unchanged, active and dirty, in the given workspace', async () => {
    await createDriver('driver-1', 'ws-2', { name: ' Karim ', phone: '   ', licensePlate: '12-A-3456' });
    const rows = await select<Record<string, unknown>>("SELECT * FROM livreurs WHERE id = 'driver-1'");
    expect(rows[0]).toMatchObject({
      workspace_id: 'ws-2',
      name: ' Karim ',
      phone: '   ',
      license_plate: '12-A-3456',
      is_active: 1,
      is_dirty: 1,
      last_synced_at: null,
      deleted_at: null,
    });
    expect(rows[0]?.created_at).toMatch(SQLITE_NOW);
    expect(rows[0]?.updated_at).toMatch(SQLITE_NOW);
  });

  it('creates two identical drivers as two rows', async () => {
    let ms = 1_700_000_000_000;
    const ids = createIds({ now: () => ms++, random: () => 0 });
    const same = { name: 'Twin', phone: '0600', licensePlate: 'T-1' };
    await createDriver(ids.driverId(), 'ws-1', same);
    await createDriver(ids.driverId(), 'ws-1', same);
    expect(await select("SELECT id FROM livreurs WHERE name = 'Twin' ORDER BY id")).toEqual([
      { id: 'driver-1700000000000' },
      { id: 'driver-1700000000001' },
    ]);
  });

  it('lists every workspace by name, placeholders and inactive drivers included, deleted ones not', async () => {
    await execute(
      `INSERT INTO livreurs (id, workspace_id, name, created_at, updated_at)
       VALUES ('driver-sync', 'ws-1', 'Unknown Driver', '2025-01-01T00:00:00Z', '2025-01-01T00:00:00Z')`,
    );
    await execute(
      `INSERT INTO livreurs (id, workspace_id, name, phone, license_plate, is_active, created_at, updated_at)
       VALUES ('driver-off', 'ws-2', 'Adil', '0611', 'X-1', 0, datetime('now'), datetime('now'))`,
    );
    await createDriver('driver-gone', 'ws-1', { name: 'Gone', phone: '1', licensePlate: 'G' });
    await execute("UPDATE livreurs SET deleted_at = datetime('now') WHERE id = 'driver-gone'");

    const listed = await listDrivers();
    expect(listed.map((driver) => driver.name)).toEqual([
      ' Karim ',
      'Adil',
      'Twin',
      'Twin',
      'Unknown Driver',
    ]);
    expect(listed.find((driver) => driver.id === 'driver-sync')).toEqual({
      id: 'driver-sync',
      name: 'Unknown Driver',
      phone: null,
      license_plate: null,
      is_active: 1,
    });
    expect(listed.find((driver) => driver.id === 'driver-off')?.is_active).toBe(0);
  });
});
