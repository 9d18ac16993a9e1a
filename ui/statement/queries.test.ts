// A client's statement of November 2026 on the real SQL bridge, against figures worked out by hand. In a
// zone an hour ahead of UTC, so that a cheque collected at 23:30 UTC on 31 October falls on 1 November and
// one collected at 23:30 UTC on 30 November falls after the period.
//
// Before the period: FAC-1 1,200.00 (due 31 Aug) with a cheque of 500.00 collected on it, FAC-2 360.00
// issued and due on 31 October. Opening balance 1,060.00.
// In the period: FAC-3 600.00 on its first day; a bill of 200.00 collected on FAC-2; FAC-4 240.00 marked
// paid on the 20th with no payment; a credit note derived from FAC-3 (stored −120.00); one typed in the form
// (stored +60.00); FAC-5 96.00 on the last day. Closing balance 1,376.00.
// Left out: a deleted invoice, a draft, another workspace's invoice, another client's, a quote, an invoice
// of 1 December, a cheque collected after the period, an unpaid cheque and one still held.
// Aged at 30 November: FAC-1 owes 700.00, 91 days late, less the typed credit note (tied to no invoice,
// so it settles the oldest debt): 640.00 over 90 days; FAC-2 owes 160.00, exactly 30 days late; FAC-3
// (480.00) and FAC-5 (96.00) are not due.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { execute, resetSharedHandle } from '../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import { loadStatement } from './queries';

interface Doc {
  id: string;
  type?: string;
  issue: string;
  due?: string;
  totals: [subtotal: number, tax: number];
  status?: string;
  workspace?: string;
  client?: string;
  original?: string;
  updatedAt?: string;
  deleted?: boolean;
}

async function insertDocument(doc: Doc): Promise<void> {
  const [subtotal, tax] = doc.totals;
  await execute(
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, due_date,
                           subtotal, tax_amount, total, status, original_invoice_id, created_at, updated_at, deleted_at)
     VALUES ($1, 'u-1', $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, datetime('now'), $13, $14)`,
    [
      doc.id,
      doc.client ?? 'c-a',
      doc.workspace ?? 'ws-1',
      doc.type ?? 'FACTURE',
      doc.id.toUpperCase(),
      doc.issue,
      doc.due ?? doc.issue,
      subtotal,
      tax,
      subtotal + tax,
      doc.status ?? 'SENT',
      doc.original ?? null,
      doc.updatedAt ?? '2026-12-01 08:00:00',
      doc.deleted ? '2026-12-02 10:00:00' : null,
    ],
  );
}

async function insertPayment(
  id: string,
  invoice: string,
  amount: number,
  method: string,
  depositStatus: string | null,
  updatedAt: string,
): Promise<void> {
  await execute(
    `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, cheque_number, bank_name,
                           deposit_status, created_at, updated_at)
     VALUES ($1, $2, 'c-a', 'u-1', 'ws-1', $3, $4, $5, 'CIH Bank', $6, '2026-08-01 08:00:00', $7)`,
    [id, invoice, amount, method, `N-${id}`, depositStatus, updatedAt],
  );
}

describe.skipIf(!harnessAvailable())('statement of account on the database', () => {
  let harness: Harness;
  const zone = process.env.TZ;

  beforeAll(async () => {
    process.env.TZ = 'Etc/GMT-1';
    resetSharedHandle();
    harness = await startHarness();
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'One', datetime('now'), datetime('now')),
              ('ws-2', 'Two', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO users (id, name, email, created_at, updated_at) VALUES ('u-1', 'U', 'u@x.ma', datetime('now'), datetime('now'))`,
    );
    await execute(
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at) VALUES
         ('c-a', 'u-1', 'ws-1', 'Épicerie Al Baraka', 'a@x.ma', datetime('now'), datetime('now')),
         ('c-b', 'u-1', 'ws-1', 'Anfa Distribution', 'b@x.ma', datetime('now'), datetime('now'))`,
    );
    const documents: Doc[] = [
      { id: 'fac-1', issue: '2026-08-20', due: '2026-08-31', totals: [1000, 200] },
      { id: 'fac-2', issue: '2026-10-31', totals: [300, 60] },
      { id: 'fac-3', issue: '2026-11-01', due: '2026-11-30', totals: [500, 100] },
      {
        id: 'fac-4',
        issue: '2026-11-10',
        totals: [200, 40],
        status: 'PAID',
        updatedAt: '2026-11-20 10:00:00',
      },
      {
        id: 'av-1',
        type: 'AVOIR',
        issue: '2026-11-12',
        totals: [-100, -20],
        status: 'DRAFT',
        original: 'fac-3',
      },
      { id: 'av-2', type: 'AVOIR', issue: '2026-11-25', totals: [50, 10], status: 'DRAFT' },
      { id: 'fac-5', issue: '2026-11-30', due: '2026-12-30', totals: [80, 16] },
      // Left out.
      { id: 'fac-deleted', issue: '2026-11-15', totals: [999, 0], deleted: true },
      { id: 'fac-draft', issue: '2026-11-16', totals: [777, 0], status: 'DRAFT' },
      { id: 'fac-other-ws', issue: '2026-11-17', totals: [555, 0], workspace: 'ws-2' },
      { id: 'fac-other-client', issue: '2026-11-17', totals: [333, 0], client: 'c-b' },
      { id: 'dev-1', type: 'DEVIS', issue: '2026-11-18', totals: [222, 0] },
      { id: 'fac-december', issue: '2026-12-01', totals: [444, 0] },
    ];
    for (const doc of documents) await insertDocument(doc);
    await insertPayment('p-1', 'fac-1', 500, 'CHECK', 'ENCAISSE', '2026-09-15 10:00:00');
    await insertPayment('p-2', 'fac-2', 200, 'TRAITE', 'ENCAISSE', '2026-10-31 23:30:00');
    await insertPayment('p-late', 'fac-3', 100, 'CHECK', 'ENCAISSE', '2026-11-30 23:30:00');
    await insertPayment('p-unpaid', 'fac-3', 300, 'CHECK', 'IMPAYE', '2026-11-05 10:00:00');
    await insertPayment('p-held', 'fac-5', 96, 'CHECK', null, '2026-11-30 10:00:00');
  });
  afterAll(async () => {
    await harness?.stop();
    resetSharedHandle();
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
  });

  it('carries the balance in, lists the period in date order and ages the balance carried out', async () => {
    const statement = await loadStatement(
      'ws-1',
      'c-a',
      { from: '2026-11-01', to: '2026-11-30' },
      '2026-12-17',
    );
    expect(statement.opening).toBe(106_000);
    expect(
      statement.entries.map((entry) => [
        entry.date,
        entry.kind,
        entry.reference,
        entry.debit,
        entry.credit,
        entry.balance,
      ]),
    ).toEqual([
      ['2026-11-01', 'invoice', 'FAC-3', 60_000, 0, 166_000],
      ['2026-11-01', 'payment', 'N-p-2', 0, 20_000, 146_000],
      ['2026-11-10', 'invoice', 'FAC-4', 24_000, 0, 170_000],
      ['2026-11-12', 'creditNote', 'AV-1', 0, 12_000, 158_000],
      ['2026-11-20', 'settlement', 'FAC-4', 0, 24_000, 134_000],
      ['2026-11-25', 'creditNote', 'AV-2', 0, 6_000, 128_000],
      ['2026-11-30', 'invoice', 'FAC-5', 9_600, 0, 137_600],
    ]);
    expect(statement.entries[1]).toMatchObject({
      relatedNumber: 'FAC-2',
      method: 'TRAITE',
      bank: 'CIH Bank',
    });
    expect(statement.entries[3]?.relatedNumber).toBe('FAC-3');
    expect([statement.debits, statement.credits, statement.closing]).toEqual([93_600, 62_000, 137_600]);
    expect(statement.asOf).toBe('2026-11-30');
    expect(statement.ageing).toEqual({
      notDue: 57_600,
      days1to30: 16_000,
      days31to60: 0,
      days61to90: 0,
      over90: 64_000,
    });
  });

  it('opens the next period on the closing balance, and ages at today when the period ends later', async () => {
    const statement = await loadStatement(
      'ws-1',
      'c-a',
      { from: '2026-12-01', to: '2026-12-31' },
      '2026-12-17',
    );
    expect(statement.opening).toBe(137_600);
    expect(statement.entries.map((entry) => [entry.date, entry.reference, entry.balance])).toEqual([
      ['2026-12-01', 'FAC-DECEMBER', 182_000],
      ['2026-12-01', 'N-p-late', 172_000],
    ]);
    expect(statement.asOf).toBe('2026-12-17');
  });
});
