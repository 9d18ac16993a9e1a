// The sales journal's figures: per document, the base of each VAT rate and the VAT on it; over the
// period, the same per rate and the totals. Every figure is in centimes. A document's VAT is worked out
// once per rate on the sum of that rate's line amounts and rounded half away from zero, as the documents
// themselves are; the summary adds up what each document charged, so it matches the invoices to the
// centime. A credit note reduces the period's sales whichever sign its lines were typed with: one derived
// from an invoice carries negative amounts, one typed in the form positive ones.

import { type Centimes, multiply } from '../common/money';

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

/** The sum of one document's line amounts at one rate, as the database adds them up. */
export interface RateBase {
  documentId: string;
  /** A fraction: 0.2 is 20 %. */
  rate: number;
  base: Centimes;
}

export interface RateFigures {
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

export interface Journal {
  entries: JournalEntry[];
  summary: VatSummary;
  /** Every rate met in the period, lowest first: the columns of the journal. */
  rates: number[];
}

/** A rate as a whole number of hundredths of a percent, so 0.2 and 0.20000000001 are one rate. */
export function rateKey(rate: number): number {
  return Math.round(rate * 10_000);
}

function rateOfKey(key: number): number {
  return key / 10_000;
}

function sumFigures(rates: readonly RateFigures[]): Figures {
  let base = 0;
  let vat = 0;
  for (const figures of rates) {
    base += figures.base;
    vat += figures.vat;
  }
  return { base, vat, total: base + vat };
}

/**
 * Whether a credit note was stored with positive figures (typed in the form) rather than negative ones
 * (derived from an invoice), and so must be turned round to reduce what the client owes or what was sold.
 * Judged on the amount before tax, and on the VAT when that is nil.
 */
export function creditNoteStoredPositive(net: { base: Centimes; vat: Centimes }): boolean {
  return net.base > 0 || (net.base === 0 && net.vat > 0);
}

/** One document's figures from its bases per rate. */
export function entryFigures(type: JournalDocumentType, bases: readonly RateBase[]): RateFigures[] {
  const byRate = new Map<number, Centimes>();
  for (const { rate, base } of bases) byRate.set(rateKey(rate), (byRate.get(rateKey(rate)) ?? 0) + base);
  let rates = [...byRate.entries()]
    .sort(([a], [b]) => a - b)
    .map(([key, base]) => ({ rate: rateOfKey(key), base, vat: multiply(base, rateOfKey(key)) }));
  if (type === 'AVOIR' && creditNoteStoredPositive(sumFigures(rates))) {
    rates = rates.map((figures) => ({ rate: figures.rate, base: -figures.base, vat: -figures.vat }));
  }
  return rates;
}

function addInto(target: Map<number, RateFigures>, figures: RateFigures): void {
  const key = rateKey(figures.rate);
  const held = target.get(key) ?? { rate: rateOfKey(key), base: 0, vat: 0 };
  target.set(key, { rate: held.rate, base: held.base + figures.base, vat: held.vat + figures.vat });
}

/** The journal of `headers` (in the order shown) from the bases per rate of their lines. */
export function buildJournal(headers: readonly JournalHeader[], bases: readonly RateBase[]): Journal {
  const basesOf = new Map<string, RateBase[]>();
  for (const base of bases) {
    const held = basesOf.get(base.documentId);
    if (held === undefined) basesOf.set(base.documentId, [base]);
    else held.push(base);
  }
  const perRate = new Map<number, RateFigures>();
  const invoiceRates: RateFigures[] = [];
  const creditRates: RateFigures[] = [];
  const entries = headers.map((header) => {
    const rates = entryFigures(header.type, basesOf.get(header.id) ?? []);
    for (const figures of rates) {
      addInto(perRate, figures);
      (header.type === 'AVOIR' ? creditRates : invoiceRates).push(figures);
    }
    return { ...header, rates, ...sumFigures(rates) };
  });
  const summaryRates = [...perRate.entries()].sort(([a], [b]) => a - b).map(([, figures]) => figures);
  return {
    entries,
    summary: {
      rates: summaryRates,
      ...sumFigures(summaryRates),
      invoices: sumFigures(invoiceRates),
      creditNotes: sumFigures(creditRates),
    },
    rates: summaryRates.map((figures) => figures.rate),
  };
}

/** The figures of `entry` at `rate`, zero when it has no line at that rate. */
export function figuresAt(entry: JournalEntry, rate: number): RateFigures {
  return entry.rates.find((figures) => rateKey(figures.rate) === rateKey(rate)) ?? { rate, base: 0, vat: 0 };
}
