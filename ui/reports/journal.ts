// The sales journal's figures: per document, the base of each VAT rate and the VAT on it; over the
// period, the same per rate and the totals. Every figure is in centimes. The database works them out
// (queries.ts holds the rules: a document's VAT once per rate on the sum of that rate's line amounts,
// credit notes turned to reduce the sales); this module only adds up and arranges what it answers.

import type { Centimes } from '../common/money';

export type JournalDocumentType = 'FACTURE' | 'AVOIR';

export interface JournalHeader {
  id: string;
  number: string;
  type: JournalDocumentType;
  issueDate: string;
  clientName: string;
  clientIce: string;
  status: string;
}

export interface RateFigures {
  /** A fraction: 0.2 is 20 %. */
  rate: number;
  base: Centimes;
  vat: Centimes;
}

export interface Figures {
  base: Centimes;
  vat: Centimes;
  total: Centimes;
}

export interface JournalEntry extends JournalHeader, Figures {
  /** By rate, lowest first; only the rates the document has lines at. */
  rates: RateFigures[];
}

export interface VatSummary extends Figures {
  /** By rate, lowest first. */
  rates: RateFigures[];
  invoices: Figures;
  creditNotes: Figures;
}

/** What the journal shows over a whole period: the summary, and the rates that make its columns. */
export interface JournalTotals {
  summary: VatSummary;
  /** Every rate met in the period, lowest first: the columns of the journal. */
  rates: number[];
}

export interface Journal extends JournalTotals {
  entries: JournalEntry[];
}

/** A rate as a whole number of hundredths of a percent, so 0.2 and 0.20000000001 are one rate. */
export function rateKey(rate: number): number {
  return Math.round(rate * 10_000);
}

export function rateOfKey(key: number): number {
  return key / 10_000;
}

/**
 * Whether a credit note was stored with positive figures (typed in the form) rather than negative ones
 * (derived from an invoice), and so must be turned round to reduce what the client owes or what was sold.
 * Judged on the amount before tax, and on the VAT when that is nil. The journal's query says the same in
 * SQL (creditNoteSign in queries.ts).
 */
export function creditNoteStoredPositive(net: { base: Centimes; vat: Centimes }): boolean {
  return net.base > 0 || (net.base === 0 && net.vat > 0);
}

export function sumFigures(rates: readonly { base: Centimes; vat: Centimes }[]): Figures {
  let base = 0;
  let vat = 0;
  for (const figures of rates) {
    base += figures.base;
    vat += figures.vat;
  }
  return { base, vat, total: base + vat };
}

/** One document's journal entry from its figures per rate, lowest rate first. */
export function journalEntry(header: JournalHeader, rates: RateFigures[]): JournalEntry {
  return { ...header, rates, ...sumFigures(rates) };
}

/** The figures of one kind of document at one rate, summed over the period. */
export interface KindRateFigures extends RateFigures {
  type: JournalDocumentType;
}

/** The period's totals from its figures per kind and rate. */
export function journalTotals(figures: readonly KindRateFigures[]): JournalTotals {
  const perRate = new Map<number, RateFigures>();
  for (const { rate, base, vat } of figures) {
    const key = rateKey(rate);
    const held = perRate.get(key) ?? { rate: rateOfKey(key), base: 0, vat: 0 };
    perRate.set(key, { rate: held.rate, base: held.base + base, vat: held.vat + vat });
  }
  const rates = [...perRate.entries()].sort(([a], [b]) => a - b).map(([, summed]) => summed);
  return {
    summary: {
      rates,
      ...sumFigures(rates),
      invoices: sumFigures(figures.filter((row) => row.type === 'FACTURE')),
      creditNotes: sumFigures(figures.filter((row) => row.type === 'AVOIR')),
    },
    rates: rates.map((summed) => summed.rate),
  };
}

export const EMPTY_TOTALS: JournalTotals = journalTotals([]);

/** The rates `entries` have lines at, lowest first: the journal's columns before its totals are read. */
export function ratesOf(entries: Iterable<JournalEntry>): number[] {
  const keys = new Set<number>();
  for (const entry of entries) for (const { rate } of entry.rates) keys.add(rateKey(rate));
  return [...keys].sort((a, b) => a - b).map(rateOfKey);
}

/** The figures of `entry` at `rate`, zero when it has no line at that rate. */
export function figuresAt(entry: JournalEntry, rate: number): RateFigures {
  return entry.rates.find((figures) => rateKey(figures.rate) === rateKey(rate)) ?? { rate, base: 0, vat: 0 };
}
