// Times the interface computes itself. Rows written by the screens take their created_at / updated_at /
// deleted_at from SQLite: the statement text says `datetime('now')` and nothing here computes that value,
// so every screen's rows carry the database's own clock in one form (YYYY-MM-DD HH:MM:SS, UTC).

const HOUR_MS = 3_600_000;

/** ISO 8601 UTC with milliseconds (YYYY-MM-DDTHH:MM:SS.sssZ), for rows whose time the interface binds. */
export function isoNow(now: Date = new Date()): string {
  return now.toISOString();
}

/**
 * A business date (issue and due dates): the UTC calendar date, the first ten characters of the ISO
 * form. Between local midnight and UTC midnight this is the previous (or next) local day, on purpose:
 * every machine and the cloud service agree on it.
 */
export function businessDate(date: Date = new Date()): string {
  return date.toISOString().slice(0, 10);
}

/** The business date `hours` after `now`; whole days are counted as 24 hours of the instant, not of the calendar. */
export function businessDateInHours(hours: number, now: Date = new Date()): string {
  return businessDate(new Date(now.getTime() + hours * HOUR_MS));
}

/** Today + 14 days: the default due date of invoices, delivery notes and pro forma invoices. */
export function businessDateIn14Days(now: Date = new Date()): string {
  return businessDateInHours(336, now);
}

/** Today + 30 days: the default validity of quotes. */
export function businessDateIn30Days(now: Date = new Date()): string {
  return businessDateInHours(720, now);
}
