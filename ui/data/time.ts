// Times the interface computes itself. Rows written by the screens take their created_at / updated_at /
// deleted_at from SQLite: the statement text says `datetime('now')` and nothing here computes that value,
// so every screen's rows carry the database's own clock in one form (YYYY-MM-DD HH:MM:SS, UTC).

/** ISO 8601 UTC with milliseconds (YYYY-MM-DDTHH:MM:SS.sssZ), for rows whose time the interface binds. */
export function isoNow(now: Date = new Date()): string {
  return now.toISOString();
}

const twoDigits = (value: number) => String(value).padStart(2, '0');

/**
 * A business date (issue and due dates, "today"): the calendar date where the user is, YYYY-MM-DD. The
 * UTC date would date a document made in Morocco between midnight and one in the morning the day before,
 * and on the first of January the year before.
 */
export function businessDate(date: Date = new Date()): string {
  return `${date.getFullYear()}-${twoDigits(date.getMonth() + 1)}-${twoDigits(date.getDate())}`;
}

/** The business date `days` calendar days after `now` (a day of a summer-time change counts as one). */
export function businessDateInDays(days: number, now: Date = new Date()): string {
  return businessDate(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days));
}

/** Today + 14 days: the default due date of invoices, delivery notes and pro forma invoices. */
export function businessDateIn14Days(now: Date = new Date()): string {
  return businessDateInDays(14, now);
}

/** Today + 30 days: the default validity of quotes. */
export function businessDateIn30Days(now: Date = new Date()): string {
  return businessDateInDays(30, now);
}

/** The year of the business date: the one document numbers carry. */
export function businessYear(now: Date = new Date()): number {
  return now.getFullYear();
}
