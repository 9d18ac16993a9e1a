import { describe, expect, it } from 'vitest';

import { roundToTenth, stockAlerts } from './stockVelocity';

const product = (sku: string, stock: number) => ({ sku, designation: `Article ${sku}`, stock });

describe('stock alerts', () => {
  it.each([
    [
      'stock 5, 60 sold in 30 days: about 2.5 days',
      [product('A', 5)],
      [{ sku: 'A', totalQty: 60 }],
      [['A', 2, 2.5]],
    ],
    [
      'stock 20 at the same pace lasts 10 days: not listed',
      [product('A', 20)],
      [{ sku: 'A', totalQty: 60 }],
      [],
    ],
    ['stock 0 and no sales: out of stock, 0 days', [product('A', 0)], [], [['A', 0, 0]]],
    [
      'negative stock and no sales: listed',
      [product('A', -3)],
      [{ sku: 'A', totalQty: null }],
      [['A', 0, 0]],
    ],
    ['stock 20 and no sales: not listed', [product('A', 20)], [], []],
    ['sales without an article code count nowhere', [product('', 1)], [{ sku: '', totalQty: 300 }], []],
    ['just under a week is listed', [product('A', 13)], [{ sku: 'A', totalQty: 60 }], [['A', 2, 6.5]]],
    ['exactly a week is not', [product('A', 14)], [{ sku: 'A', totalQty: 60 }], []],
  ])('%s', (_case, products, sold, expected) => {
    expect(stockAlerts(products, sold).map((a) => [a.sku, a.dailyVelocity, a.daysRemaining])).toEqual(
      expected,
    );
  });

  it('lists the soonest empty first, out of stock before all, equal days in catalogue order', () => {
    const alerts = stockAlerts(
      [product('slow', 6), product('fast', 2), product('empty', 0), product('tie-1', 3), product('tie-2', 3)],
      [
        { sku: 'slow', totalQty: 30 },
        { sku: 'fast', totalQty: 30 },
        { sku: 'tie-1', totalQty: 30 },
        { sku: 'tie-2', totalQty: 30 },
        { sku: 'unknown', totalQty: 30 },
      ],
    );
    expect(alerts.map((a) => [a.sku, a.daysRemaining])).toEqual([
      ['empty', 0],
      ['fast', 2],
      ['tie-1', 3],
      ['tie-2', 3],
      ['slow', 6],
    ]);
  });

  it.each([
    [2.45, 2.5],
    [2.44, 2.4],
    [2.5, 2.5],
    [0.05, 0.1],
    [1 / 3, 0.3],
    [6.96, 7],
  ])('rounds %f half up to %f', (value, rounded) => {
    expect(roundToTenth(value)).toBe(rounded);
  });
});
