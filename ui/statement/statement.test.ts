// The statement's rules apart from the database: the age buckets at their edges, what an invoice marked
// paid leaves owed, the sign of a credit note, and where a credit tied to no open invoice goes.

import { describe, expect, it } from 'vitest';

import {
  ageBucket,
  buildStatement,
  creditNoteCredit,
  type StatementDocument,
  type StatementPayment,
} from './statement';

function invoice(id: string, total: number, fields: Partial<StatementDocument> = {}): StatementDocument {
  return {
    id,
    number: id.toUpperCase(),
    type: 'FACTURE',
    issueDate: '2026-11-02',
    dueDate: '',
    status: 'SENT',
    subtotal: total,
    tax: 0,
    total,
    originalInvoiceId: '',
    paidOn: '',
    deleted: false,
    ...fields,
  };
}

function collected(invoiceId: string, amount: number, collectedOn: string): StatementPayment {
  return {
    id: `p-${invoiceId}-${collectedOn}`,
    invoiceId,
    invoiceNumber: invoiceId.toUpperCase(),
    method: 'CHECK',
    reference: '0098231',
    bank: '',
    collectedOn,
    amount,
  };
}

const NOVEMBER = { from: '2026-11-01', to: '2026-11-30' };

describe('statement of account', () => {
  it.each([
    ['2026-12-30', 'notDue'],
    ['2026-11-30', 'notDue'],
    ['2026-11-29', 'days1to30'],
    ['2026-10-31', 'days1to30'],
    ['2026-10-30', 'days31to60'],
    ['2026-10-01', 'days31to60'],
    ['2026-09-30', 'days61to90'],
    ['2026-09-01', 'days61to90'],
    ['2026-08-31', 'over90'],
  ])('ages an amount due on %s at 30 November as %s', (due, bucket) => {
    expect(ageBucket(due, '2026-11-30')).toBe(bucket);
  });

  it('settles an invoice marked paid for what its collected payments leave, on the day it was marked', () => {
    const statement = buildStatement(
      [
        invoice('f-1', 100_000, { status: 'PAID', paidOn: '2026-11-20' }),
        invoice('f-2', 50_000, { status: 'PAID', paidOn: '2026-11-21' }),
      ],
      [collected('f-1', 30_000, '2026-11-10'), collected('f-2', 50_000, '2026-11-15')],
      NOVEMBER,
      '2026-12-17',
    );
    expect(statement.entries.map((entry) => [entry.date, entry.kind, entry.credit])).toEqual([
      ['2026-11-02', 'invoice', 0],
      ['2026-11-02', 'invoice', 0],
      ['2026-11-10', 'payment', 30_000],
      ['2026-11-15', 'payment', 50_000],
      ['2026-11-20', 'settlement', 70_000],
    ]);
    expect(statement.closing).toBe(0);
  });

  it.each([
    ['derived, stored negative', -10_000, -2_000, -12_000],
    ['typed, stored positive', 10_000, 2_000, 12_000],
    ['received with its total alone', 0, 0, 12_000],
  ])('takes a credit note %s off the account', (_, subtotal, tax, total) => {
    expect(creditNoteCredit({ subtotal, tax, total })).toBe(12_000);
  });

  it('sets a credit tied to no open invoice against the oldest debt, and shows what is left as not due', () => {
    const credit = invoice('av-1', 90_000, { type: 'AVOIR', status: 'DRAFT', issueDate: '2026-11-25' });
    const overpaid = invoice('f-3', 10_000, { dueDate: '2026-11-05' });
    const statement = buildStatement(
      [invoice('f-old', 20_000, { issueDate: '2026-07-01', dueDate: '2026-07-15' }), overpaid, credit],
      [collected('f-3', 15_000, '2026-11-06')],
      NOVEMBER,
      '2026-11-20',
    );
    // 200.00 + 100.00 − 900.00 − 150.00: the overpayment's 50.00 and the credit note settle the old debt
    // and leave 750.00 to the client's credit.
    expect(statement.closing).toBe(-75_000);
    expect(statement.asOf).toBe('2026-11-20');
    expect(statement.ageing).toEqual({
      notDue: -75_000,
      days1to30: 0,
      days31to60: 0,
      days61to90: 0,
      over90: 0,
    });
  });
});
