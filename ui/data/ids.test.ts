import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { createIds } from './ids';
import {
  businessDate,
  businessDateIn14Days,
  businessDateIn30Days,
  businessDateInHours,
  isoNow,
} from './time';

// 2026-01-14T23:30:00.123Z
const MS = 1768433400123;

describe('record identifiers', () => {
  const ids = createIds({ now: () => MS, random: () => 0.4567 });

  it.each([
    ['clientId', ids.clientId(), `client-${MS}`],
    ['commercialId', ids.commercialId(), `commercial-${MS}`],
    ['driverId', ids.driverId(), `driver-${MS}`],
    ['productId', ids.productId(), `prod-${MS}`],
    ['an invoice', ids.documentId('FACTURE'), `inv-${MS}`],
    ['an invoice made by a conversion', ids.derivedDocumentId('FACTURE'), `fac-${MS}`],
    ['a credit note', ids.documentId('AVOIR'), `avoir-${MS}`],
    ['a credit note derived from an invoice', ids.derivedDocumentId('AVOIR'), `av-${MS}`],
    ['a delivery note', ids.documentId('BON_LIVRAISON'), `bl-${MS}`],
    ['a delivery note made from a quote', ids.derivedDocumentId('BON_LIVRAISON'), `bl-${MS}`],
    ['a pro forma invoice', ids.documentId('PROFORMA'), `proforma-${MS}`],
    ['a quote', ids.documentId('DEVIS'), `quote-${MS}`],
    ['paymentId', ids.paymentId(), `pay-${MS}`],
    ['lineItemId', ids.lineItemId(), `item-${MS}-456`],
    ['membershipId', ids.membershipId('user-7', 'ws-atlas'), 'user-7_ws-atlas'],
    ['defaultProductSku', ids.defaultProductSku(), 'PROD-400123'],
  ])('%s', (_name, id, expected) => {
    expect(id).toBe(expected);
  });

  it.each([
    [0, 'item-5-0'],
    [0.9999999, 'item-5-999'],
  ])('line suffix stays within 0..999 (random %d)', (random, expected) => {
    expect(createIds({ now: () => 5, random: () => random }).lineItemId()).toBe(expected);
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
    // A zone behind UTC, where late evening is already tomorrow in UTC.
    process.env.TZ = 'America/New_York';
  });
  afterAll(() => {
    process.env.TZ = savedTz;
  });

  it('isoNow is UTC with milliseconds', () => {
    expect(isoNow(new Date(MS))).toBe('2026-01-14T23:30:00.123Z');
  });

  it('a business date is the UTC date, not the local one', () => {
    const lateEvening = new Date(2026, 0, 14, 23, 30); // 23:30 local = 04:30 UTC the next day
    expect(lateEvening.getDate()).toBe(14);
    expect(businessDate(lateEvening)).toBe('2026-01-15');
    expect(businessDate(new Date(MS))).toBe('2026-01-14');
  });

  it.each([
    { name: '+336 hours (14 days)', date: businessDateIn14Days(new Date(MS)), expected: '2026-01-28' },
    { name: '+720 hours (30 days)', date: businessDateIn30Days(new Date(MS)), expected: '2026-02-13' },
    {
      name: '+1 hour crosses UTC midnight',
      date: businessDateInHours(1, new Date(MS)),
      expected: '2026-01-15',
    },
    // Across the March change to summer time 14 days stay 336 hours: the UTC date moves by exactly 14.
    {
      name: '+336 hours across a daylight-saving change',
      date: businessDateIn14Days(new Date('2026-03-01T23:30:00.000Z')),
      expected: '2026-03-15',
    },
  ])('$name', ({ date, expected }) => {
    expect(date).toBe(expected);
  });
});
