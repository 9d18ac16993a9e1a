// The periods are days of the local calendar: checked in a zone an hour ahead of UTC, at instants where
// the UTC date is still the day (and the month, the quarter, the year) before.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { periodOf } from './period';

describe('report periods', () => {
  const zone = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = 'Etc/GMT-1';
  });
  afterAll(() => {
    if (zone === undefined) delete process.env.TZ;
    else process.env.TZ = zone;
  });

  it('counts from the local date, not the UTC one', () => {
    // 00:30 on 1 January 2027 where the user is; 31 December 2026 in UTC.
    const newYear = new Date('2026-12-31T23:30:00Z');
    expect([
      periodOf('thisMonth', newYear),
      periodOf('lastMonth', newYear),
      periodOf('thisQuarter', newYear),
      periodOf('lastQuarter', newYear),
      periodOf('thisYear', newYear),
    ]).toEqual([
      { from: '2027-01-01', to: '2027-01-31' },
      { from: '2026-12-01', to: '2026-12-31' },
      { from: '2027-01-01', to: '2027-03-31' },
      { from: '2026-10-01', to: '2026-12-31' },
      { from: '2027-01-01', to: '2027-12-31' },
    ]);
  });

  it.each([
    ['2028-03-15T10:00:00Z', 'lastMonth', { from: '2028-02-01', to: '2028-02-29' }],
    ['2026-05-31T23:10:00Z', 'thisQuarter', { from: '2026-04-01', to: '2026-06-30' }],
    ['2026-06-30T23:10:00Z', 'thisQuarter', { from: '2026-07-01', to: '2026-09-30' }],
    ['2026-08-20T12:00:00Z', 'lastQuarter', { from: '2026-04-01', to: '2026-06-30' }],
  ] as const)('at %s, %s is %o', (instant, choice, expected) => {
    expect(periodOf(choice, new Date(instant))).toEqual(expected);
  });

  it('takes a chosen range as typed, either way round, open where an end is empty', () => {
    const now = new Date('2026-12-16T12:00:00Z');
    expect(periodOf('range', now, { from: '2026-12-10', to: '2026-12-01' })).toEqual({
      from: '2026-12-01',
      to: '2026-12-10',
    });
    expect(periodOf('range', now, { from: '', to: '2026-06-30' })).toEqual({
      from: '0000-01-01',
      to: '2026-06-30',
    });
  });
});
