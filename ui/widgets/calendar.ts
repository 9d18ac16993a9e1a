// Date arithmetic of the date picker, pure and time-zone free: a business date is the text YYYY-MM-DD and a
// month is {year, month} with month 1..12. Weekdays come from UTC dates, so the grid never shifts with the
// machine's time zone.

export interface YearMonth {
  year: number;
  /** 1 = January … 12 = December. */
  month: number;
}

export interface CalendarDate extends YearMonth {
  /** 1 … 31. */
  day: number;
}

export const MONTH_NAMES = [
  'January',
  'February',
  'March',
  'April',
  'May',
  'June',
  'July',
  'August',
  'September',
  'October',
  'November',
  'December',
] as const;

/** Day heads of the grid; weeks start on Sunday. */
export const DAY_HEADS = ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa'] as const;

/** Number of days of the month (28 … 31), leap years included. */
export function daysInMonth({ year, month }: YearMonth): number {
  return new Date(Date.UTC(year, month, 0)).getUTCDate();
}

/** The month `delta` months after (negative: before) the given one. */
export function addMonths({ year, month }: YearMonth, delta: number): YearMonth {
  const index = year * 12 + (month - 1) + delta;
  return { year: Math.floor(index / 12), month: (((index % 12) + 12) % 12) + 1 };
}

/**
 * The cells of the month's grid, row by row, seven per week starting on Sunday: `null` for the blanks before
 * the 1st and after the last day (to complete the last week), else the day number.
 */
export function monthCells(yearMonth: YearMonth): (number | null)[] {
  const leading = new Date(Date.UTC(yearMonth.year, yearMonth.month - 1, 1)).getUTCDay();
  const days = daysInMonth(yearMonth);
  const cells: (number | null)[] = Array.from({ length: leading }, () => null);
  for (let day = 1; day <= days; day += 1) cells.push(day);
  while (cells.length % 7 !== 0) cells.push(null);
  return cells;
}

/** YYYY-MM-DD of a date (the year padded to four digits). */
export function formatYmd({ year, month, day }: CalendarDate): string {
  return `${String(year).padStart(4, '0')}-${String(month).padStart(2, '0')}-${String(day).padStart(2, '0')}`;
}

/** The date of a YYYY-MM-DD text, or null when the text is not exactly that form or names no real day. */
export function parseYmd(text: string): CalendarDate | null {
  const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text);
  if (match === null) return null;
  const year = Number(match[1]);
  const month = Number(match[2]);
  const day = Number(match[3]);
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth({ year, month })) return null;
  return { year, month, day };
}

/** The machine's current local calendar day. */
export function today(now: Date = new Date()): CalendarDate {
  return { year: now.getFullYear(), month: now.getMonth() + 1, day: now.getDate() };
}

/** True when both are the same calendar day. */
export function sameDay(a: CalendarDate | null, b: CalendarDate | null): boolean {
  return a !== null && b !== null && a.year === b.year && a.month === b.month && a.day === b.day;
}

/**
 * The date in the system's short format: `toLocaleDateString()` of the local midnight of that day, so no
 * time-zone shift can move it to the day before. Empty for a text that is not a valid YYYY-MM-DD.
 */
export function displayYmd(text: string): string {
  const date = parseYmd(text);
  if (date === null) return '';
  const local = new Date(date.year, date.month - 1, date.day);
  // Years 0..99 would be taken as 1900..1999 by the constructor.
  local.setFullYear(date.year);
  return local.toLocaleDateString();
}
