import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { createIds } from './ids';
import { businessDate, businessDateIn14Days, businessDateIn30Days, businessYear, isoNow } from './time';

// 2026-01-14T23:30:00.123Z
const MS = 1768433400123;

describe('record identifiers', () => {
  const ids = createIds({ now: () => MS, random: () => 0.4567 });

  it.each([
    ['clientId', ids.clientId(), `client-${MS}`],
    ['commercialId', ids.commercialId(), `commercial-${MS}`],
    ['driverId', ids.driverId(), `driver-${MS}`],
    ['productId', ids.productId(), `prod-${MS}`],
    ['paymentId', ids.paymentId(), `pay-${MS}`],
    ['the first line of a save', ids.lineItemIds()(), `item-${MS}-456`],
    ['membershipId', ids.membershipId('user-7', 'ws-atlas'), 'user-7_ws-atlas'],
    ['defaultProductSku', ids.defaultProductSku(), 'PROD-400123'],
  ])('%s', (_name, id, expected) => {
    expect(id).toBe(expected);
  });

  it('gives the lines of one save distinct ids in the line form, carrying into the next millisecond', () => {
    const next = createIds({ now: () => 5, random: () => 0.9999999 }).lineItemIds();
    const made = Array.from({ length: 1500 }, next);
    expect(made.slice(0, 3)).toEqual(['item-5-999', 'item-6-0', 'item-6-1']);
    expect(new Set(made).size).toBe(1500);
    expect(made.every((id) => /^item-\d+-\d{1,3}$/.test(id))).toBe(true);
  });

  it('the article code keeps the last six digits, zeros included', () => {
    expect(createIds({ now: () => 1768433000042, random: Math.random }).defaultProductSku()).toBe(
      'PROD-000042',
    );
  });
});

describe('time stamps and business dates', () => {
  const savedTz = process.env.TZ;
  beforeAll(() => {
    // Morocco's zone: UTC+1, where the first hour of the day is still yesterday in UTC.
    process.env.TZ = 'Africa/Casablanca';
  });
  afterAll(() => {
    process.env.TZ = savedTz;
  });

  it('isoNow is UTC with milliseconds', () => {
    expect(isoNow(new Date(MS))).toBe('2026-01-14T23:30:00.123Z');
  });

  it('a business date is the local calendar date, also in the hour where UTC is still last year', () => {
    const newYearNight = new Date(2027, 0, 1, 0, 30); // 00:30 local = 23:30 UTC on 31 December
    expect(newYearNight.toISOString().slice(0, 10)).toBe('2026-12-31');
    expect(businessDate(newYearNight)).toBe('2027-01-01');
    expect(businessYear(newYearNight)).toBe(2027);
  });

  it.each([
    { name: '+14 days', date: businessDateIn14Days(new Date(2026, 0, 14, 23, 30)), expected: '2026-01-28' },
    { name: '+30 days', date: businessDateIn30Days(new Date(2026, 0, 14, 0, 10)), expected: '2026-02-13' },
    {
      name: '+14 days across a month end',
      date: businessDateIn14Days(new Date(2026, 1, 20)),
      expected: '2026-03-06',
    },
  ])('$name', ({ date, expected }) => {
    expect(date).toBe(expected);
  });
});
