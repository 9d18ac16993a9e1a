// Number texts the master-data screens share. Rates are stored as fractions (0.05 is 5 %); amounts are in
// dirhams.

/** A stored rate as the percentage people read, with exactly one decimal: 0.125 → "12.5%". */
export function ratePercentText(rate: number): string {
  return `${(rate * 100).toFixed(1)}%`;
}

/** An amount with two decimals and the currency: 1234.5 → "1234.50 MAD". */
export function madText(amount: number): string {
  return `${amount.toFixed(2)} MAD`;
}
