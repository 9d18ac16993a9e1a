import { describe, expect, it } from 'vitest';

import { madText, percentText } from './format';

describe('number texts of the screens', () => {
  it.each([
    ['a commission rate, one decimal', percentText(0.125, 1), '12.5%'],
    ['a zero commission rate', percentText(0, 1), '0.0%'],
    ['a VAT rate, whole percent', percentText(0.2, 0), '20%'],
    ['a VAT rate that rounds', percentText(0.055, 0), '6%'],
    ['a missing VAT rate', percentText(null, 0), '0%'],
    ['a commission amount, currency after', madText(1234.5), '1234.50 MAD'],
    ['a catalogue price, currency before', madText(45, 'before'), 'MAD 45.00'],
    ['a missing price', madText(null, 'before'), 'MAD 0.00'],
  ])('%s', (_what, text, expected) => {
    expect(text).toBe(expected);
  });
});
