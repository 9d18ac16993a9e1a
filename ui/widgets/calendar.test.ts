import { describe, expect, it } from 'vitest';

import { addMonths, daysInMonth, displayYmd, formatYmd, monthCells, parseYmd } from './calendar';

describe('monthCells', () => {
  // Leading blanks = weekday of the 1st with Sunday = 0.
  it.each([
    { year: 2024, month: 2, leading: 4, days: 29, note: 'leap February, starts on Thursday' },
    { year: 2023, month: 2, leading: 3, days: 28, note: 'common February, starts on Wednesday' },
    { year: 2000, month: 2, leading: 2, days: 29, note: 'leap by the 400 rule' },
    { year: 1900, month: 2, leading: 4, days: 28, note: 'not leap by the 100 rule' },
    { year: 2026, month: 2, leading: 0, days: 28, note: 'starts on Sunday: no blank' },
    { year: 2025, month: 11, leading: 6, days: 30, note: 'starts on Saturday' },
    { year: 2024, month: 12, leading: 0, days: 31, note: '31 days' },
    { year: 2025, month: 4, leading: 2, days: 30, note: '30 days' },
  ])('$year-$month: $note', ({ year, month, leading, days }) => {
    const cells = monthCells({ year, month });
    expect(daysInMonth({ year, month })).toBe(days);
    expect(cells.length % 7).toBe(0);
    expect(cells.slice(0, leading).every((cell) => cell === null)).toBe(true);
    expect(cells[leading]).toBe(1);
    expect(cells.filter((cell) => cell !== null)).toEqual(Array.from({ length: days }, (_, i) => i + 1));
    expect(cells.length - leading - days).toBeLessThan(7);
  });
});

describe('addMonths', () => {
  it.each([
    [{ year: 2025, month: 1 }, -1, { year: 2024, month: 12 }],
    [{ year: 2025, month: 12 }, 1, { year: 2026, month: 1 }],
    [{ year: 2025, month: 6 }, -18, { year: 2023, month: 12 }],
  ])('%o %i', (from, delta, to) => {
    expect(addMonths(from, delta)).toEqual(to);
  });
});

describe('YYYY-MM-DD', () => {
  it.each(['2024-02-29', '2026-01-01', '1999-12-31', '0099-07-04'])('round trip %s', (text) => {
    const date = parseYmd(text);
    expect(date).not.toBeNull();
    expect(formatYmd(date!)).toBe(text);
  });

  it.each([
    '',
    '2023-02-29',
    '2024-13-01',
    '2024-00-10',
    '2024-04-31',
    '2024-4-1',
    '2024-04-01T00:00',
    'abc',
  ])('rejects %j', (text) => {
    expect(parseYmd(text)).toBeNull();
    expect(displayYmd(text)).toBe('');
  });

  it('shows the local day, whatever the time zone', () => {
    expect(displayYmd('2024-03-01')).toBe(new Date(2024, 2, 1).toLocaleDateString());
  });
});
