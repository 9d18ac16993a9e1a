// The calendar's bucket figures, counted and summed by the database per due date and place, against the
// same figures reckoned instrument by instrument from the calendar's rows, and against the bucket each
// instrument of the fixture is known to fall in: dates on the buckets' edges, every collection place,
// amounts whose centimes need settling, and rows the calendar never shows.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { toCentimes } from '../common/money';
import { execute, resetSharedHandle } from '../data/sql';
import { loadCalendarPayments, loadDueGroups } from '../payments/model';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import { assignBuckets, type Bucket, bucketFigures, type BucketFigures } from './maturity';

// 16 December 2026, 15:30 UTC: the moment the calendar was drawn.
const REFERENCE = Date.parse('2026-12-16T15:30:00Z');

// id, due date, place (as stored), amount, bucket; every row of the current workspace, by cheque, live.
const INSTRUMENTS: readonly [string, string | null, string | null, number, Bucket][] = [
  ['today-held', '2026-12-16', 'PORTEFEUILLE', 0.1, 'under7'],
  ['today-held-2', '2026-12-16', 'PORTEFEUILLE', 0.2, 'under7'],
  ['today-never-placed', '2026-12-16', null, 1.005, 'under7'],
  ['today-placed-empty', '2026-12-16', '', 2.675, 'under7'],
  ['today-later', '2026-12-16 18:00:00', 'REMIS_ENCAISSEMENT', 10, 'under7'],
  ['yesterday-held', '2026-12-15', 'PORTEFEUILLE', 250.5, 'overdue'],
  ['yesterday-unpaid', '2026-12-15', 'IMPAYE', 99.99, 'overdue'],
  ['yesterday-collected', '2026-12-15', 'ENCAISSE', 1000, 'over30'],
  ['long-past-bank', '2026-10-01', 'REMIS_ENCAISSEMENT', 12.34, 'overdue'],
  ['in-7-days', '2026-12-23', 'PORTEFEUILLE', 700, 'under7'],
  ['in-8-days', '2026-12-24', 'ENCAISSE', 800, 'days8to30'],
  ['in-30-days', '2027-01-15', 'IMPAYE', 3000, 'days8to30'],
  ['in-31-days', '2027-01-16', 'PORTEFEUILLE', 3100, 'over30'],
  ['undated', null, 'PORTEFEUILLE', 5, 'over30'],
  ['dated-empty', '', null, 6, 'over30'],
  ['unreadable', '2027-02-30', 'PORTEFEUILLE', 7, 'over30'],
  ['credit', '2026-12-20', 'PORTEFEUILLE', -2.675, 'under7'],
];

// Rows of the same dates the calendar leaves out: deleted, of another workspace, paid otherwise.
const LEFT_OUT: readonly [string, { workspace?: string; deleted?: boolean; method?: string }][] = [
  ['deleted', { deleted: true }],
  ['other-workspace', { workspace: 'ws-2' }],
  ['cash', { method: 'CASH' }],
];

function expectedFigures(): BucketFigures {
  const figures: BucketFigures = {
    overdue: { count: 0, total: 0 },
    under7: { count: 0, total: 0 },
    days8to30: { count: 0, total: 0 },
    over30: { count: 0, total: 0 },
    all: { count: 0, total: 0 },
  };
  for (const [, , , amount, bucket] of INSTRUMENTS) {
    for (const figure of [figures[bucket], figures.all]) {
      figure.count += 1;
      figure.total += toCentimes(amount);
    }
  }
  return figures;
}

async function insertPayment(
  id: string,
  dueDate: string | null,
  place: string | null,
  amount: number,
  options: { workspace?: string; deleted?: boolean; method?: string } = {},
): Promise<void> {
  await execute(
    `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, due_date,
                           deposit_status, created_at, updated_at, deleted_at)
     VALUES ($1, 'inv-1', 'cl-1', 'u-1', $2, $3, $4, $5, $6, '2026-12-01 10:00:00', '2026-12-01 10:00:00', $7)`,
    [
      id,
      options.workspace ?? 'ws-1',
      amount,
      options.method ?? 'CHECK',
      dueDate,
      place,
      options.deleted ? '2026-12-02 10:00:00' : null,
    ],
  );
}

describe.skipIf(!harnessAvailable())('the calendar figures from the database', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at)
       VALUES ('ws-1', 'One', datetime('now'), datetime('now')), ('ws-2', 'Two', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO users (id, name, email, created_at, updated_at) VALUES ('u-1', 'U', 'u@x.ma', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)
       VALUES ('cl-1', 'u-1', 'ws-1', 'Tazi', 't@x.ma', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, created_at, updated_at)
       VALUES ('inv-1', 'u-1', 'cl-1', 'ws-1', 'FACTURE', 'FAC-1', '2026-12-01', datetime('now'), datetime('now'))`,
    );
    for (const [id, dueDate, place, amount] of INSTRUMENTS) await insertPayment(id, dueDate, place, amount);
    // Each left-out row on every date of the fixture, so that any of them counted would show.
    for (const [kind, options] of LEFT_OUT) {
      for (const [id, dueDate, place, amount] of INSTRUMENTS)
        await insertPayment(`${kind}-${id}`, dueDate, place, amount, options);
    }
  });
  afterAll(() => harness.stop());

  it('counts and sums each bucket as the rows do, one by one', async () => {
    const grouped = bucketFigures(assignBuckets(await loadDueGroups('ws-1'), REFERENCE));
    const rows = await loadCalendarPayments('ws-1');
    const oneByOne = bucketFigures(
      assignBuckets(
        rows.map((row) => ({ ...row, count: 1, total: toCentimes(row.amount) })),
        REFERENCE,
      ),
    );
    expect(rows).toHaveLength(INSTRUMENTS.length);
    expect(grouped).toEqual(oneByOne);
    expect(grouped).toEqual(expectedFigures());
  });

  it('reads the first rows in the order of the whole list', async () => {
    const all = await loadCalendarPayments('ws-1');
    expect(await loadCalendarPayments('ws-1', 5)).toEqual(all.slice(0, 5));
  });
});
