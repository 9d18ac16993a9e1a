// The maturity calendar's rules: which due-date bucket a cheque or bill falls in, seen from a reference
// moment that stays put while the calendar is open; the count and amount of each bucket; whether an
// instrument carries what a deposit needs (number, bank, drawer); and the rows a bucket and a search show.

import { type Centimes, toCentimes } from '../common/money';

export type Bucket = 'overdue' | 'under7' | 'days8to30' | 'over30';

/** The buckets in the order the calendar shows them. */
export const BUCKETS: readonly Bucket[] = ['overdue', 'under7', 'days8to30', 'over30'];

const DAY_MS = 86_400_000;

/** What the calendar reads of a payment. */
export interface CalendarPayment {
  id: string;
  amount: number;
  method: string;
  chequeNumber: string;
  bankName: string;
  drawerName: string;
  /** As stored; '' when none. */
  dueDate: string;
  /** The collection place, a missing one already read as "PORTEFEUILLE". */
  depositStatus: string;
  invoiceNumber: string;
  clientName: string;
}

const PLAIN_DATE = /^\d{4}-\d{2}-\d{2}$/;

/** The moment a due date stands for: a plain date is midnight UTC of that day. Null when none or unreadable. */
function dueInstant(dueDate: string): number | null {
  const text = dueDate.trim();
  if (text === '') return null;
  const instant = Date.parse(PLAIN_DATE.test(text) ? `${text}T00:00:00Z` : text);
  return Number.isNaN(instant) ? null : instant;
}

/**
 * Whole days from `reference` to the due date, rounded up: a date later today is day 0, yesterday −1.
 * Null without a readable due date.
 */
export function daysUntilDue(dueDate: string, reference: number): number | null {
  const due = dueInstant(dueDate);
  if (due === null) return null;
  // `+ 0` turns the −0 that Math.ceil gives for a moment earlier the same day into 0.
  return Math.ceil((due - reference) / DAY_MS) + 0;
}

/**
 * The bucket of `payment` seen from `reference` (milliseconds since 1970). Past its date and not collected
 * is overdue; a collected instrument past its date, and one without a date, are far off.
 */
export function bucketOf(
  payment: Pick<CalendarPayment, 'dueDate' | 'depositStatus'>,
  reference: number,
): Bucket {
  const days = daysUntilDue(payment.dueDate, reference);
  if (days === null) return 'over30';
  if (days < 0) return payment.depositStatus === 'ENCAISSE' ? 'over30' : 'overdue';
  if (days <= 7) return 'under7';
  if (days <= 30) return 'days8to30';
  return 'over30';
}

export interface BucketFigure {
  count: number;
  total: Centimes;
}

export type BucketFigures = Record<Bucket | 'all', BucketFigure>;

/** How many instruments, for how much, in each bucket and in all. */
export function bucketFigures(payments: readonly CalendarPayment[], reference: number): BucketFigures {
  const empty = (): BucketFigure => ({ count: 0, total: 0 });
  const figures: BucketFigures = {
    overdue: empty(),
    under7: empty(),
    days8to30: empty(),
    over30: empty(),
    all: empty(),
  };
  for (const payment of payments) {
    const amount = toCentimes(payment.amount);
    for (const figure of [figures[bucketOf(payment, reference)], figures.all]) {
      figure.count += 1;
      figure.total += amount;
    }
  }
  return figures;
}

export type ComplianceItem = 'number' | 'bank' | 'drawer';

/** What a deposit needs and `payment` lacks, in the order number, bank, drawer; empty when compliant. */
export function missingForCompliance(
  payment: Pick<CalendarPayment, 'chequeNumber' | 'bankName' | 'drawerName'>,
): ComplianceItem[] {
  const missing: ComplianceItem[] = [];
  if (payment.chequeNumber.trim() === '') missing.push('number');
  if (payment.bankName.trim() === '') missing.push('bank');
  if (payment.drawerName.trim() === '') missing.push('drawer');
  return missing;
}

export interface CalendarFilter {
  /** The bucket chosen, or null for all. */
  bucket: Bucket | null;
  search: string;
}

/** The rows shown: those of the chosen bucket, then those containing the search text in one of their texts. */
export function visibleRows<P extends CalendarPayment>(
  payments: readonly P[],
  filter: CalendarFilter,
  reference: number,
): P[] {
  const search = filter.search.trim().toLowerCase();
  return payments.filter(
    (payment) =>
      (filter.bucket === null || bucketOf(payment, reference) === filter.bucket) &&
      (search === '' ||
        [
          payment.chequeNumber,
          payment.bankName,
          payment.drawerName,
          payment.clientName,
          payment.invoiceNumber,
        ].some((text) => text.toLowerCase().includes(search))),
  );
}

/** Pressing a bucket chooses it; pressing the chosen one again shows all. */
export function toggleBucket(current: Bucket | null, pressed: Bucket): Bucket | null {
  return current === pressed ? null : pressed;
}
