// The periods a report covers. Issue dates are business dates (the calendar day where the user is), so a
// period is worked out from the local calendar too: just after midnight on the first of the month, "this
// month" is already the new one, whatever the UTC date says.

import { businessDate } from '../data/time';

export type PeriodChoice = 'thisMonth' | 'lastMonth' | 'thisQuarter' | 'lastQuarter' | 'thisYear' | 'range';

export const PERIOD_CHOICES: readonly PeriodChoice[] = [
  'thisMonth',
  'lastMonth',
  'thisQuarter',
  'lastQuarter',
  'thisYear',
  'range',
];

/** First and last day, both included, as YYYY-MM-DD. */
export interface Period {
  from: string;
  to: string;
}

/** The local calendar days from the first of month `month` (0-based, may overflow) for `months` months. */
function months(year: number, month: number, count: number): Period {
  return {
    from: businessDate(new Date(year, month, 1)),
    // Day 0 of the month after is the last day of the period.
    to: businessDate(new Date(year, month + count, 0)),
  };
}

/**
 * The days of `choice` seen from `now`. A chosen range takes `range` as given, its ends swapped when typed
 * the wrong way round; an empty end leaves the range open on that side.
 */
export function periodOf(
  choice: PeriodChoice,
  now: Date = new Date(),
  range: Period = { from: '', to: '' },
): Period {
  const year = now.getFullYear();
  const month = now.getMonth();
  const quarterStart = month - (month % 3);
  switch (choice) {
    case 'thisMonth':
      return months(year, month, 1);
    case 'lastMonth':
      return months(year, month - 1, 1);
    case 'thisQuarter':
      return months(year, quarterStart, 3);
    case 'lastQuarter':
      return months(year, quarterStart - 3, 3);
    case 'thisYear':
      return months(year, 0, 12);
    case 'range': {
      const from = range.from === '' ? '0000-01-01' : range.from;
      const to = range.to === '' ? '9999-12-31' : range.to;
      return from <= to ? { from, to } : { from: to, to: from };
    }
  }
}
