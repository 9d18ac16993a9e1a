import { describe, expect, it } from 'vitest';

import {
  assignBuckets,
  bucketFigures,
  bucketOf,
  type CalendarPayment,
  daysUntilDue,
  missingForCompliance,
  toggleBucket,
  visibleRows,
} from './maturity';

// 16 December 2026, 15:30 UTC: the moment the calendar was drawn.
const REFERENCE = Date.parse('2026-12-16T15:30:00Z');

function payment(overrides: Partial<CalendarPayment>): CalendarPayment {
  return {
    id: 'pay-1',
    amount: 100,
    method: 'CHECK',
    chequeNumber: '4587120',
    bankName: 'Attijariwafa Bank',
    drawerName: 'Droguerie Tazi',
    dueDate: '',
    depositStatus: 'PORTEFEUILLE',
    invoiceNumber: 'FAC-2026-0004',
    clientName: 'Droguerie Tazi',
    ...overrides,
  };
}

describe('maturity buckets', () => {
  it.each([
    ['no due date', '', 'PORTEFEUILLE', null, 'over30'],
    ['an unreadable due date', 'soon', 'PORTEFEUILLE', null, 'over30'],
    ['due today', '2026-12-16', 'PORTEFEUILLE', 0, 'under7'],
    ['due yesterday, held', '2026-12-15', 'PORTEFEUILLE', -1, 'overdue'],
    ['due yesterday, returned unpaid', '2026-12-15', 'IMPAYE', -1, 'overdue'],
    ['due yesterday, collected', '2026-12-15', 'ENCAISSE', -1, 'over30'],
    ['due tomorrow', '2026-12-17', 'REMIS_ENCAISSEMENT', 1, 'under7'],
    ['due in 7 days', '2026-12-23', 'PORTEFEUILLE', 7, 'under7'],
    ['due in 8 days', '2026-12-24', 'PORTEFEUILLE', 8, 'days8to30'],
    ['due in 30 days', '2027-01-15', 'PORTEFEUILLE', 30, 'days8to30'],
    ['due in 31 days', '2027-01-16', 'PORTEFEUILLE', 31, 'over30'],
    ['due later today, with a time', '2026-12-16T18:00:00Z', 'PORTEFEUILLE', 1, 'under7'],
    ['due a month ago', '2026-11-10', 'PORTEFEUILLE', -36, 'overdue'],
  ])('%s', (_case, dueDate, depositStatus, days, bucket) => {
    expect(daysUntilDue(dueDate, REFERENCE)).toBe(days);
    expect(bucketOf({ dueDate, depositStatus }, REFERENCE)).toBe(bucket);
  });

  it('counts and sums each bucket and all of them from the groups of a date and place', () => {
    const group = (dueDate: string, depositStatus: string, count: number, total: number) => ({
      dueDate,
      depositStatus,
      count,
      total,
    });
    const figures = bucketFigures(
      assignBuckets(
        [
          group('2026-12-10', 'PORTEFEUILLE', 2, 30),
          // The same date, collected: the group's own place decides, not that of another group of the date.
          group('2026-12-10', 'ENCAISSE', 1, 300),
          group('2026-12-18', 'PORTEFEUILLE', 1, 107_400),
          group('', 'PORTEFEUILLE', 1, 5_050),
        ],
        REFERENCE,
      ),
    );
    expect(figures).toEqual({
      overdue: { count: 2, total: 30 },
      under7: { count: 1, total: 107_400 },
      days8to30: { count: 0, total: 0 },
      over30: { count: 2, total: 5_350 },
      all: { count: 5, total: 112_780 },
    });
  });
});

describe('compliance of an instrument', () => {
  it.each([
    [{}, []],
    [{ chequeNumber: '' }, ['number']],
    [{ bankName: '   ' }, ['bank']],
    [{ chequeNumber: '', bankName: '', drawerName: '' }, ['number', 'bank', 'drawer']],
    [{ drawerName: '', chequeNumber: ' ' }, ['number', 'drawer']],
  ])('%j lacks %j', (overrides, missing) => {
    expect(missingForCompliance(payment(overrides))).toEqual(missing);
  });
});

describe('the rows shown', () => {
  const rows = [
    payment({ id: 'late', dueDate: '2026-12-01', chequeNumber: 'CHQ 100', bankName: 'BMCE' }),
    payment({ id: 'soon', dueDate: '2026-12-18', drawerName: 'Hanout Souss', clientName: 'Hanout Souss' }),
    payment({ id: 'far', dueDate: '2027-03-01', invoiceNumber: 'FAC-2026-0099', clientName: 'Anfa' }),
  ];
  const ids = (filter: Parameters<typeof visibleRows>[1]) =>
    visibleRows(assignBuckets(rows, REFERENCE), filter).map((row) => row.id);

  it.each([
    [{ bucket: null, search: '' }, ['late', 'soon', 'far']],
    [{ bucket: 'overdue', search: '' }, ['late']],
    [{ bucket: 'days8to30', search: '' }, []],
    [{ bucket: null, search: '  bmce ' }, ['late']],
    [{ bucket: null, search: 'SOUSS' }, ['soon']],
    [{ bucket: null, search: '0099' }, ['far']],
    [{ bucket: null, search: 'anfa' }, ['far']],
    [{ bucket: 'under7', search: 'anfa' }, []],
    [{ bucket: null, search: 'attijari' }, ['soon', 'far']],
  ] as const)('%j shows %j', (filter, shown) => {
    expect(ids(filter)).toEqual(shown);
  });

  it('returns to all rows when the chosen bucket is pressed again', () => {
    expect(toggleBucket(null, 'under7')).toBe('under7');
    expect(toggleBucket('under7', 'overdue')).toBe('overdue');
    expect(toggleBucket('under7', 'under7')).toBeNull();
  });
});
