// Texts the screens share for numbers and missing values. Rates are stored as fractions (0.05 is 5 %);
// amounts are in dirhams and go through the one money formatter. A missing number reads as 0.

import type { Language } from '../data/settings';
import { formatAmount } from './money';

/** Shown in place of an empty contact, city or compliance number. */
export const NOT_AVAILABLE = 'N/A';

/**
 * A stored rate as the percentage people read, with `decimals` decimals: (0.125, 1) → "12.5%". Commission
 * rates show one decimal, the VAT rates whole percents.
 */
export function percentText(rate: number | null, decimals: 0 | 1): string {
  return `${(Number(rate ?? 0) * 100).toFixed(decimals)}%`;
}

/**
 * An amount of the master-data screens: two decimals with a point, the currency code after it for
 * commission figures ("1234.50 MAD"), before it for catalogue prices ("MAD 1234.50").
 */
export function madText(amount: number | null, currency: 'after' | 'before' = 'after'): string {
  return formatAmount(amount, { figure: 'plain', currency });
}

/** A figure with at most `decimals` decimals, written as the language writes it: 0.4 → "0,4" in French. */
export function decimalText(value: number, decimals: number, lang: Language): string {
  const text = String(Number(value.toFixed(decimals)));
  return lang === 'fr' ? text.replace('.', ',') : text;
}

/** A VAT rate (a fraction) as the percentage printed beside it: 0.2 → "20", 0.055 → "5,5" in French. */
export function ratePercent(rate: number, lang: Language): string {
  return decimalText(rate * 100, 2, lang);
}
