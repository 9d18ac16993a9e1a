// The data layer against the real SQL bridge (the host's command table behind the stdio harness).

import { readdirSync } from 'node:fs';
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';

import { type Harness, harnessAvailable, harnessPath, startHarness } from '../testing/harness';
import { numberColumn, flagColumn, optionalNumberColumn } from './columns';
import { execute, JsonText, resetSharedHandle, SecretValue, select, transaction } from './sql';

const hasHarness = harnessAvailable();
if (!hasHarness) console.warn(`SQL bridge tests skipped: no harness at ${harnessPath()}`);

const insertWorkspace =
  "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ($1, $2, datetime('now'), datetime('now'))";

/** Settles `promise` and returns its rejection, failing the test when it resolves. */
async function rejectionOf(promise: Promise<unknown>): Promise<unknown> {
  try {
    await promise;
  } catch (failure) {
    return failure;
  }
  throw new Error('expected a rejection');
}

describe.skipIf(!hasHarness)('shared handle over a fresh configuration directory', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
  });
  afterAll(() => harness.stop());

  it('loads once for concurrent first calls, creating and migrating the database', async () => {
    const [ledger, clients] = await Promise.all([
      select<{ count: number }>('SELECT COUNT(*) AS count FROM migration_ledger'),
      select<{ count: number }>('SELECT COUNT(*) AS count FROM clients'),
    ]);
    const migrations = readdirSync(new URL('../../store/migrations', import.meta.url)).filter((name) =>
      name.endsWith('.sql'),
    );
    expect(ledger).toEqual([{ count: migrations.length }]);
    expect(clients).toEqual([{ count: 0 }]);
    await select('SELECT 1');
    expect(harness.loadCount()).toBe(1);
    expect(harness.sent[0]).toEqual({ cmd: 'plugin:sql|load', args: { db: 'sqlite:local_erp.db' } });
  });
});

describe.skipIf(!hasHarness)('shared handle when the load fails', () => {
  let harness: Harness;
  let blocker: string;

  beforeAll(async () => {
    resetSharedHandle();
    // A regular file where the configuration home should be: the database directory cannot be created.
    blocker = path.join(tmpdir(), `zellivant-blocker-${process.pid}`);
    await writeFile(blocker, 'not a directory');
    harness = await startHarness({ configHome: blocker });
  });
  afterAll(async () => {
    await harness.stop();
    await rm(blocker, { recursive: true, force: true });
  });

  it('fails every waiter of the one load, then loads again on the next call', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failures = await Promise.all([
      rejectionOf(select('SELECT 1 AS one')),
      rejectionOf(execute('SELECT 1 AS one')),
    ]);
    errors.mockRestore();
    expect(harness.loadCount()).toBe(1);
    expect(typeof failures[0]).toBe('string');
    expect(failures[0]).not.toBe('');
    expect(failures[1]).toBe(failures[0]);

    // The obstacle goes away; the failed load must not have been kept.
    await rm(blocker);
    await mkdir(blocker);
    await expect(select('SELECT 1 AS one')).resolves.toEqual([{ one: 1 }]);
    expect(harness.loadCount()).toBe(2);
  });
});

describe.skipIf(!hasHarness)('statements on the shared handle', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
  });
  afterAll(() => harness.stop());
  afterEach(() => vi.restoreAllMocks());

  it('execute reports rows affected and the last row id, with values bound in order', async () => {
    expect(await execute(insertWorkspace, ['ws-1', 'Atlas Négoce'])).toEqual({
      rowsAffected: 1,
      lastInsertId: 1,
    });
    expect(await execute(insertWorkspace, ['ws-2', 'Rif Distribution'])).toEqual({
      rowsAffected: 1,
      lastInsertId: 2,
    });
    const updated = await execute('UPDATE workspaces SET is_dirty = 1 WHERE id IN ($1, $2)', [
      'ws-1',
      'ws-2',
    ]);
    expect(updated.rowsAffected).toBe(2);
    expect(await select('SELECT id, name FROM workspaces WHERE id = ?', ['ws-1'])).toEqual([
      { id: 'ws-1', name: 'Atlas Négoce' },
    ]);
  });

  it('select gives one record per row with a member per column in column order, the last of a repeated name winning', async () => {
    const rows = await select<Record<string, unknown>>(
      "SELECT 1 AS zeta, 2.5 AS alpha, NULL AS gap, 7 AS zeta UNION ALL SELECT 2, 'x', 'y', 8",
    );
    expect(rows).toEqual([
      { alpha: 2.5, gap: null, zeta: 7 },
      { alpha: 'x', gap: 'y', zeta: 8 },
    ]);
    expect(rows.map(Object.keys)).toEqual([
      ['alpha', 'gap', 'zeta'],
      ['alpha', 'gap', 'zeta'],
    ]);
    expect(await select('SELECT 1 AS one WHERE 0')).toEqual([]);
  });

  it('binds flags as numbers and structured data as its JSON text, so both read back as meant', async () => {
    await execute(insertWorkspace, ['ws-json', 'Atlas']);
    await execute('UPDATE workspaces SET is_dirty = $1, name = $2 WHERE id = $3', [
      1,
      new JsonText({ a: [1, 2] }),
      'ws-json',
    ]);
    expect(await select("SELECT name FROM workspaces WHERE id = 'ws-json' AND is_dirty = 1")).toEqual([
      { name: '{"a":[1,2]}' },
    ]);
    // @ts-expect-error a flag is bound as 1 or 0; `true` would be stored as the text "true"
    const flag: Parameters<typeof execute>[1] = [true];
    expect(flag).toEqual([true]);
  });

  it.each([
    {
      run: () => execute(insertWorkspace, ['ws-null', null]),
      label: 'Local database execute error:',
      details: { sql: insertWorkspace, bindValues: ['ws-null', null] },
      text: /NOT NULL constraint failed: workspaces\.name/,
    },
    {
      run: () => select('SELECT * FROM no_such_table'),
      label: 'Local database select query error:',
      details: { sql: 'SELECT * FROM no_such_table', bindValues: [] },
      text: /no such table: no_such_table/,
    },
  ])('logs $label with the statement and rethrows the same text', async ({ run, label, details, text }) => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failure = await rejectionOf(run());
    expect(failure).toMatch(text);
    expect(errors).toHaveBeenCalledTimes(1);
    expect(errors).toHaveBeenCalledWith(label, failure, details);
  });

  it('keeps secrets and long texts out of the log line but binds them whole', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const picture = `data:image/png;base64,${'A'.repeat(5000)}`;
    const failure = await rejectionOf(
      execute('INSERT INTO workspaces (id, name, avatar, created_at) VALUES ($1, $2, $3, NULL)', [
        new SecretValue('pbkdf2-sha256$600000$c2FsdA==$aGFzaA=='),
        'Atlas',
        picture,
      ]),
    );
    expect(failure).toMatch(/NOT NULL constraint failed/);
    const logged = errors.mock.calls[0]?.[2] as { bindValues: unknown[] };
    expect(logged.bindValues).toEqual([
      '[secret]',
      'Atlas',
      `${picture.slice(0, 60)}… (${picture.length} characters)`,
    ]);
    expect(JSON.stringify(errors.mock.calls)).not.toContain('pbkdf2');
    const sent = harness.sent.at(-1);
    expect(sent?.args.values).toEqual(['pbkdf2-sha256$600000$c2FsdA==$aGFzaA==', 'Atlas', picture]);
  });

  it('transaction applies all statements and reports each one', async () => {
    const results = await transaction([
      { query: insertWorkspace, values: ['ws-t1', 'First'] },
      { query: "UPDATE workspaces SET name = 'Renamed' WHERE id LIKE 'ws-t%'" },
      { query: insertWorkspace, values: ['ws-t2', 'Second'] },
    ]);
    expect(results.map((result) => result.rowsAffected)).toEqual([1, 1, 1]);
    expect(await select("SELECT id, name FROM workspaces WHERE id LIKE 'ws-t%' ORDER BY id")).toEqual([
      { id: 'ws-t1', name: 'Renamed' },
      { id: 'ws-t2', name: 'Second' },
    ]);
  });

  it('transaction rolls back every statement when one fails, and logs it', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const statements = [
      { query: insertWorkspace, values: ['ws-r1', 'Kept only if all succeed'] },
      { query: insertWorkspace, values: ['ws-r1', 'Duplicate id'] },
    ];
    const failure = await rejectionOf(transaction(statements));
    expect(failure).toMatch(/UNIQUE constraint failed: workspaces\.id/);
    expect(errors).toHaveBeenCalledWith('Local database transaction error:', failure, { statements });
    expect(await select("SELECT id FROM workspaces WHERE id = 'ws-r1'")).toEqual([]);
  });
});

describe('decoding the columns that arithmetic reads', () => {
  it.each([
    [45.5, 45.5, 45.5],
    ['45.0', 45, 45],
    [' 7 ', 7, 7],
    [null, 0, null],
    ['', 0, null],
    ['abc', 0, null],
    [true, 0, null],
    [Number.POSITIVE_INFINITY, 0, null],
  ])('%j reads as %s (or %s when optional)', (value, read, optional) => {
    expect(numberColumn(value)).toBe(read);
    expect(optionalNumberColumn(value)).toBe(optional);
  });

  it.each([
    [1, true],
    [true, true],
    ['1', true],
    ['true', true],
    [0, false],
    [null, false],
    ['false', false],
  ])('flag %j is %s', (value, set) => {
    expect(flagColumn(value)).toBe(set);
  });
});
