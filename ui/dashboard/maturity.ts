// The maturity calendar's rules: which due-date bucket a cheque or bill falls in, seen from a reference
// moment that stays put while the calendar is open; the count and amount of each bucket (reckoned on the
// database's groups of one due date and place, so no instrument is read for them); whether an
// instrument carries what a deposit needs (number, bank, drawer); and the rows a bucket and a search show.

import { foldForSearch } from '../data/like';
import type { Centimes } from '../common/money';
import { type CalendarPayment, type DueGroup, dueDateInstant, matchesSearch } from '../payments/model';

export type Bucket = 'overdue' | 'under7' | 'days8to30' | 'over30';

/** The buckets in the order the calendar shows them. */
export const BUCKETS: readonly Bucket[] = ['overdue', 'under7', 'days8to30', 'over30'];

const DAY_MS = 86_400_000;

export type { CalendarPayment, DueGroup };

/** What the bucket of an instrument, or of a group of them, hangs on. */
type Dated = Pick<CalendarPayment, 'dueDate' | 'depositStatus'>;

/**
 * Whole days from `reference` to the due date, rounded up: a date later today is day 0, yesterday −1.
 * Null without a readable due date.
 */
export function daysUntilDue(dueDate: string, reference: number): number | null {
  const due = dueDateInstant(dueDate);
  if (due === null) return null;
  // `+ 0` turns the −0 that Math.ceil gives for a moment earlier the same day into 0.
  return Math.ceil((due - reference) / DAY_MS) + 0;
}

/**
 * The bucket of `payment` seen from `reference` (milliseconds since 1970). Past its date and not collected
 * is overdue; a collected instrument past its date, and one without a date, are far off.
 */
export function bucketOf(payment: Dated, reference: number): Bucket {
  return bucketAfter(daysUntilDue(payment.dueDate, reference), payment.depositStatus);
}

function bucketAfter(days: number | null, depositStatus: CalendarPayment['depositStatus']): Bucket {
  if (days === null) return 'over30';
  if (days < 0) return depositStatus === 'ENCAISSE' ? 'over30' : 'overdue';
  if (days <= 7) return 'under7';
  if (days <= 30) return 'days8to30';
  return 'over30';
}

/** A payment (or a group of them) with its bucket, reckoned once per load and reference moment. */
export interface Bucketed<P extends Dated> {
  item: P;
  bucket: Bucket;
}

export function assignBuckets<P extends Dated>(items: readonly P[], reference: number): Bucketed<P>[] {
  // A file holds thousands of instruments on a few hundred dates: each stored date is read once.
  const daysByDate = new Map<string, number | null>();
  return items.map((item) => {
    let days = daysByDate.get(item.dueDate);
    if (days === undefined) {
      days = daysUntilDue(item.dueDate, reference);
      daysByDate.set(item.dueDate, days);
    }
    return { item, bucket: bucketAfter(days, item.depositStatus) };
  });
}

export interface BucketFigure {
  count: number;
  total: Centimes;
}

export type BucketFigures = Record<Bucket | 'all', BucketFigure>;

/** How many instruments, for how much, in each bucket and in all, from their groups. */
export function bucketFigures(bucketed: readonly Bucketed<DueGroup>[]): BucketFigures {
  const empty = (): BucketFigure => ({ count: 0, total: 0 });
  const figures: BucketFigures = {
    overdue: empty(),
    under7: empty(),
    days8to30: empty(),
    over30: empty(),
    all: empty(),
  };
  for (const { item: group, bucket } of bucketed) {
    for (const figure of [figures[bucket], figures.all]) {
      figure.count += group.count;
      figure.total += group.total;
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

/**
 * The rows shown, in load order: those of the chosen bucket, then those holding the search text in their
 * number, bank, drawer, client or invoice number, ignoring case.
 */
export function visibleRows<P extends CalendarPayment>(
  bucketed: readonly Bucketed<P>[],
  filter: CalendarFilter,
): P[] {
  const search = foldForSearch(filter.search.trim());
  const shown: P[] = [];
  for (const { item: payment, bucket } of bucketed) {
    if (filter.bucket !== null && bucket !== filter.bucket) continue;
    if (search !== '' && !matchesSearch(payment, search)) continue;
    shown.push(payment);
  }
  return shown;
}

/** Pressing a bucket chooses it; pressing the chosen one again shows all. */
export function toggleBucket(current: Bucket | null, pressed: Bucket): Bucket | null {
  return current === pressed ? null : pressed;
}
