// Money is worked in whole centimes: a float sum of dirhams drifts (0.1 × 3 is 0.30000000000000004), a
// sum of centimes never does. Amounts enter as the REAL values the database holds, become centimes once,
// with the one rounding rule (half away from zero), and leave as two-decimal values again.

/** A whole number of centimes (1 MAD = 100 centimes). */
export type Centimes = number;

// Products such as 1.005 × 100 land just below the half (100.49999999999999); cutting the product to 12
// significant digits first restores the decimal value people typed before the half is judged.
function settled(value: number): number {
  return Number(value.toPrecision(12));
}

/** Rounds to a whole number, halves away from zero: 2.5 → 3, −2.5 → −3. */
export function roundHalfAwayFromZero(value: number): number {
  const magnitude = Math.floor(Math.abs(settled(value)) + 0.5);
  return value < 0 ? -magnitude : magnitude;
}

/** An amount in MAD (as stored or typed) in centimes; a missing or unreadable amount is 0. */
export function toCentimes(amount: number | null | undefined): Centimes {
  if (amount === null || amount === undefined || !Number.isFinite(amount)) return 0;
  return roundHalfAwayFromZero(amount * 100);
}

/**
 * `toCentimes` in SQL, for a REAL `column` of a fixed text (never input): the product settled on four
 * decimals, as the typed amounts of two decimals have it, then SQLite's ROUND, halves away from zero. A
 * sum of these is a whole number of centimes, never a drifting sum of dirhams.
 */
export function centimesOf(column: string): string {
  return `ROUND(ROUND(COALESCE(${column}, 0) * 100, 4))`;
}

/** Centimes as the two-decimal MAD value the REAL columns store. */
export function fromCentimes(centimes: Centimes): number {
  return centimes / 100;
}

/** `centimes` × `factor` (a quantity, a VAT or commission rate), rounded to the centime. */
export function multiply(centimes: Centimes, factor: number): Centimes {
  return roundHalfAwayFromZero(centimes * factor);
}

/** A line as far as money goes: how many, at what price before tax, at which VAT rate (a fraction). */
export interface PricedLine {
  quantity: number;
  /** MAD per unit before tax; the empty text of a cleared field counts as 0. */
  unitPrice: number | '';
  vatRate: number;
}

export interface Totals {
  subtotal: Centimes;
  tax: Centimes;
  total: Centimes;
}

/** A line's amount before tax: quantity × unit price, to the centime. */
export function lineAmount(line: Pick<PricedLine, 'quantity' | 'unitPrice'>): Centimes {
  return multiply(toCentimes(line.unitPrice === '' ? 0 : line.unitPrice), line.quantity);
}

/** The lines of one VAT rate: their amounts before tax summed, and the VAT on that sum. */
export interface VatGroup {
  /** A fraction: 0.2 for 20 %. */
  rate: number;
  base: Centimes;
  vat: Centimes;
}

/**
 * The VAT of a set of lines by rate, in increasing rate: each rate's VAT is worked on the sum of its
 * lines' amounts and rounded once to the centime (one rounding per rate, not per line), as European
 * electronic invoicing reckons it.
 */
export function vatGroups(lines: readonly { amount: Centimes; vatRate: number }[]): VatGroup[] {
  const bases = new Map<number, Centimes>();
  for (const line of lines) bases.set(line.vatRate, (bases.get(line.vatRate) ?? 0) + line.amount);
  return [...bases.entries()]
    .sort(([a], [b]) => a - b)
    .map(([rate, base]) => ({ rate, base, vat: multiply(base, rate) }));
}

/**
 * The totals of a set of lines: the sum of the line amounts, the VAT of each rate on its lines' sum, and
 * their sum. Every figure is a whole number of centimes, so the total always equals the subtotal plus the
 * tax exactly as printed.
 */
export function documentTotals(lines: readonly PricedLine[]): Totals {
  const amounts = lines.map((line) => ({ amount: lineAmount(line), vatRate: line.vatRate }));
  const subtotal = amounts.reduce((sum, line) => sum + line.amount, 0);
  const tax = vatGroups(amounts).reduce((sum, group) => sum + group.vat, 0);
  return { subtotal, tax, total: subtotal + tax };
}

/** The commission on `base` at `rate` (a fraction), to the centime. */
export function commission(base: Centimes, rate: number): Centimes {
  return multiply(base, rate);
}

/** Where the currency code stands and how the figure is written. */
export interface MoneyStyle {
  /**
   * "grouped": thousands grouped by a no-break space and a decimal comma ("MAD 1 234,50"), the Moroccan
   * form the documents, portfolio and dashboard show whatever the language. "plain": a decimal point and
   * no grouping ("MAD 1234.50"), the form of the master-data figures and the printed sheets. "us":
   * thousands grouped by commas and a decimal point ("MAD 1,234.50"), the portfolio's table in English.
   */
  figure?: 'grouped' | 'plain' | 'us';
  currency?: 'before' | 'after';
}

const NO_BREAK_SPACE = '\u00a0';

function groupedFigure(centimes: Centimes): string {
  const whole = Math.floor(Math.abs(centimes) / 100);
  const cents = String(Math.abs(centimes) % 100).padStart(2, '0');
  const digits = String(whole).replace(/\B(?=(\d{3})+(?!\d))/g, NO_BREAK_SPACE);
  return `${digits},${cents}`;
}

function usFigure(centimes: Centimes): string {
  const whole = Math.floor(Math.abs(centimes) / 100);
  const cents = String(Math.abs(centimes) % 100).padStart(2, '0');
  return `${String(whole).replace(/\B(?=(\d{3})+(?!\d))/g, ',')}.${cents}`;
}

function plainFigure(centimes: Centimes): string {
  const whole = Math.floor(Math.abs(centimes) / 100);
  return `${whole}.${String(Math.abs(centimes) % 100).padStart(2, '0')}`;
}

/**
 * The one money text of the interface. A negative amount reads with the minus before the currency code
 * ("-MAD 120,00", "-120.00 MAD"). Takes centimes, so whatever is shown is what was computed.
 */
export function formatMoney(centimes: Centimes, style: MoneyStyle = {}): string {
  const { figure = 'grouped', currency = 'before' } = style;
  const text =
    figure === 'grouped'
      ? groupedFigure(centimes)
      : figure === 'us'
        ? usFigure(centimes)
        : plainFigure(centimes);
  const sign = centimes < 0 ? '-' : '';
  return currency === 'before' ? `${sign}MAD ${text}` : `${sign}${text} MAD`;
}

/** A stored amount (MAD, possibly missing) as text: `formatMoney` of its centimes. */
export function formatAmount(amount: number | null | undefined, style: MoneyStyle = {}): string {
  return formatMoney(toCentimes(amount), style);
}
