// @vitest-environment happy-dom
// The calendar while only its first rows are read: the figures are those of every instrument, the table
// holds the place of all of them, and a bucket chosen before the other rows are in says it is still
// looking rather than giving the first rows' share as the whole; once they are in, it shows them all.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { LocalSettings, SETTING_KEYS } from '../data/settings';
import { LanguageProvider } from '../i18n/language';
import type { CalendarPayment } from '../payments/model';
import { MemoryStorage } from '../testing/memoryStorage';
import { MaturityCalendar } from './MaturityCalendar';
import type { CalendarData } from './queries';
import { DASHBOARD_TEXTS } from './texts';

// Far past their dates and held: overdue whatever the day the test runs.
const OVERDUE_DATE = '2001-03-01';
const PAYMENTS: CalendarPayment[] = Array.from({ length: 12 }, (_, index) => ({
  id: `pay-${index}`,
  amount: 100,
  method: 'CHECK',
  chequeNumber: `CHQ ${index}`,
  bankName: 'BMCE',
  drawerName: 'Tazi',
  dueDate: index < 9 ? OVERDUE_DATE : '',
  depositStatus: 'PORTEFEUILLE',
  invoiceNumber: `FAC-${index}`,
  clientName: 'Tazi',
}));

const GROUPS: CalendarData['groups'] = [
  { dueDate: OVERDUE_DATE, depositStatus: 'PORTEFEUILLE', count: 9, total: 90_000 },
  { dueDate: '', depositStatus: 'PORTEFEUILLE', count: 3, total: 30_000 },
];

let container: HTMLElement;
const settings = new LocalSettings(new MemoryStorage({ [SETTING_KEYS.language]: 'en' }));

const draw = (calendar: CalendarData) =>
  act(() =>
    render(
      <LanguageProvider settings={settings}>
        <MaturityCalendar
          calendar={calendar}
          onStatusTransition={() => undefined}
          onViewInvoice={() => undefined}
        />
      </LanguageProvider>,
      container,
    ),
  );

const table = () => container.querySelector('table')!;
const drawnRows = () =>
  [...container.querySelectorAll('tbody tr[data-payment]')].map((row) => row.getAttribute('data-payment'));
const bucketCount = (bucket: string) =>
  container.querySelector(`[data-bucket="${bucket}"] .dashboard-bucket-count`)?.textContent;

describe('the maturity calendar before all its rows are read', () => {
  beforeEach(() => {
    container = document.createElement('div');
    document.body.append(container);
  });
  afterEach(() => {
    render(null, container);
    container.remove();
  });

  it('counts every instrument, holds the place of the rows not read, and looks on when a bucket is chosen', async () => {
    await draw({ groups: GROUPS, payments: PAYMENTS.slice(0, 4), complete: false });
    expect(bucketCount('overdue')).toMatch(/^9 /);
    expect(bucketCount('over30')).toMatch(/^3 /);
    expect(table().getAttribute('aria-rowcount')).toBe('13');
    expect(drawnRows()).toEqual(['pay-0', 'pay-1', 'pay-2', 'pay-3']);

    await act(() => container.querySelector<HTMLButtonElement>('[data-bucket="over30"]')!.click());
    expect(table().getAttribute('aria-busy')).toBe('true');
    expect(drawnRows()).toEqual([]);
    expect(container.textContent).not.toContain(DASHBOARD_TEXTS.en.noRows);

    await draw({ groups: GROUPS, payments: PAYMENTS, complete: true });
    expect(table().getAttribute('aria-busy')).toBeNull();
    expect(table().getAttribute('aria-rowcount')).toBe('4');
    expect(drawnRows()).toEqual(['pay-9', 'pay-10', 'pay-11']);
  });
});
