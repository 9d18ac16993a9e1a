// Decoding of the values a select returns where a wrong type would corrupt a computation. Rows come from
// this machine's screens, from older versions and from the cloud service, so an amount may arrive as a
// number, as the text a TEXT column made of it ("45.0"), or missing; a flag as 1, true or "1". Every
// amount, quantity and rate passes through here before any arithmetic touches it.

/** A number column's value: the number, a numeric text read as a number, anything else `fallback`. */
export function numberColumn(value: unknown, fallback = 0): number {
  if (typeof value === 'number') return Number.isFinite(value) ? value : fallback;
  if (typeof value === 'string' && value.trim() !== '') {
    const read = Number(value);
    return Number.isFinite(read) ? read : fallback;
  }
  return fallback;
}

/** Like `numberColumn`, but a missing value (NULL, empty text, not a number) stays null. */
export function optionalNumberColumn(value: unknown): number | null {
  const read = numberColumn(value, Number.NaN);
  return Number.isNaN(read) ? null : read;
}

/** A flag column's value: set for 1, true or the texts "1" and "true"; anything else is clear. */
export function flagColumn(value: unknown): boolean {
  return value === 1 || value === true || value === '1' || value === 'true';
}

/** A text column's value; NULL and non-text values are the empty text. */
export function textColumn(value: unknown): string {
  return typeof value === 'string' ? value : '';
}
