import { describe, expect, it } from 'vitest';

import {
  commission,
  documentTotals,
  vatGroups,
  formatAmount,
  formatMoney,
  fromCentimes,
  lineAmount,
  roundHalfAwayFromZero,
  toCentimes,
} from './money';

describe('the float traps that centimes avoid', () => {
  // Each case: what plain float arithmetic gives, and what the centimes give.
  it.each([
    ['0.1 × 3', 0.1 * 3, fromCentimes(lineAmount({ quantity: 3, unitPrice: 0.1 })), 0.3],
    ['0.1 + 0.2', 0.1 + 0.2, fromCentimes(toCentimes(0.1) + toCentimes(0.2)), 0.3],
    ['1.1 × 3', 1.1 * 3, fromCentimes(lineAmount({ quantity: 3, unitPrice: 1.1 })), 3.3],
    [
      'VAT of 19.99 × 3 at 20 %',
      19.99 * 3 * 0.2,
      fromCentimes(documentTotals([{ quantity: 3, unitPrice: 19.99, vatRate: 0.2 }]).tax),
      11.99,
    ],
    ['1.005 to the centime', Math.round(1.005 * 100) / 100, fromCentimes(toCentimes(1.005)), 1.01],
    ['commission of 1.15 at 10 %', 1.15 * 0.1, fromCentimes(commission(toCentimes(1.15), 0.1)), 0.12],
  ])('%s', (_what, float, computed, exact) => {
    expect(float).not.toBe(exact);
    expect(computed).toBe(exact);
  });
});

describe('rounding to the centime', () => {
  it.each([
    [2.5, 3],
    [-2.5, -3],
    [2.4999, 2],
    [-0.5, -1],
    [0, 0],
    [100.49999999999999, 101],
  ])('%s → %s (half away from zero)', (value, rounded) => {
    expect(roundHalfAwayFromZero(value)).toBe(rounded);
  });

  it.each([
    [null, 0],
    [undefined, 0],
    [Number.NaN, 0],
    [-120, -12000],
    [45.005, 4501],
  ])('%s MAD is %s centimes', (amount, centimes) => {
    expect(toCentimes(amount)).toBe(centimes);
  });
});

describe('document totals', () => {
  it('adds each line at its own rate and keeps total = subtotal + tax', () => {
    const totals = documentTotals([
      { quantity: 10, unitPrice: 45, vatRate: 0.2 },
      { quantity: 3, unitPrice: 12.5, vatRate: 0 },
      { quantity: 2, unitPrice: '', vatRate: 0.2 },
    ]);
    expect(totals).toEqual({ subtotal: 48750, tax: 9000, total: 57750 });
  });

  it("rounds the VAT once per rate, on the sum of that rate's lines", () => {
    const lines = [0.2, 0.2, 0.2, 0.14, 0.14].map((vatRate) => ({ quantity: 1, unitPrice: 0.13, vatRate }));
    // Per line 0.026 rounds to 0.03 three times (0.09); per rate 0.078 rounds to 0.08 once.
    expect(documentTotals(lines.slice(0, 3))).toEqual({ subtotal: 39, tax: 8, total: 47 });
    expect(vatGroups(lines.map((line) => ({ amount: 13, vatRate: line.vatRate })))).toEqual([
      { rate: 0.14, base: 26, vat: 4 },
      { rate: 0.2, base: 39, vat: 8 },
    ]);
    expect(documentTotals(lines)).toEqual({ subtotal: 65, tax: 12, total: 77 });
  });

  it('keeps credit notes negative and symmetric', () => {
    const totals = documentTotals([{ quantity: 2, unitPrice: -100, vatRate: 0.2 }]);
    expect(totals).toEqual({ subtotal: -20000, tax: -4000, total: -24000 });
  });
});

describe('money texts', () => {
  it.each([
    ['grouped, the default', formatMoney(123450), 'MAD 1\u00a0234,50'],
    ['grouped millions', formatMoney(123456789), 'MAD 1\u00a0234\u00a0567,89'],
    ['grouped negative', formatMoney(-12000), '-MAD 120,00'],
    ['grouped zero', formatMoney(0), 'MAD 0,00'],
    ['plain, currency before', formatAmount(45, { figure: 'plain' }), 'MAD 45.00'],
    ['plain, currency after', formatAmount(1234.5, { figure: 'plain', currency: 'after' }), '1234.50 MAD'],
    ['plain negative', formatAmount(-0.5, { figure: 'plain', currency: 'after' }), '-0.50 MAD'],
    ['missing amount', formatAmount(null, { figure: 'plain' }), 'MAD 0.00'],
  ])('%s', (_what, text, expected) => {
    expect(text).toBe(expected);
  });
});
