// The maturity calendar of the current workspace's cheques and bills: what is urgent to deposit, four
// due-date buckets that filter the table, a search, and per row its compliance, its collection place and
// the moves it allows. The buckets are reckoned from the moment the calendar was drawn, so rows do not
// change bucket under the user's eyes while it stays open. The bucket figures come from the database's
// groups of one due date and place; the table's rows may be only the first ones for a moment after the
// first load, and then holds the place of the others, while a bucket or a search shows what it finds among
// those read and says it is still looking.

import { CalendarClock, Search, ShieldAlert, ShieldCheck } from 'lucide-preact';
import type { JSX } from 'preact';
import { useMemo, useState } from 'preact/hooks';

import { formatAmount, formatMoney } from '../common/money';
import { VirtualTable } from '../common/VirtualTable';
import { useLanguage } from '../i18n/language';
import { type RowAction, RowActionsMenu } from '../widgets/RowActionsMenu';
import { toast } from '../widgets/toast';
import { complianceText, drawerText, dueDateText } from './display';
import type { Language } from '../data/settings';
import { type DepositStatus, transitionsFrom } from '../payments/model';
import { DepositStatusBadge } from '../payments/StatusBadge';
import {
  assignBuckets,
  type Bucket,
  BUCKETS,
  bucketFigures,
  type CalendarPayment,
  type DueGroup,
  missingForCompliance,
  toggleBucket,
  visibleRows,
} from './maturity';
import type { CalendarData } from './queries';
import { DASHBOARD_TEXTS, type DashboardTexts } from './texts';

export interface MaturityCalendarProps {
  /** Null while the first load runs. */
  calendar: CalendarData | null;
  onStatusTransition: (paymentId: string, status: DepositStatus) => void;
  onViewInvoice: (invoiceNumber: string) => void;
}

const NO_PAYMENTS: readonly CalendarPayment[] = [];
const NO_GROUPS: readonly DueGroup[] = [];

/** The table grows with its rows up to this many, then scrolls. */
const VISIBLE_ROWS = 8;

/** The moves the row's place allows (in the calendar's wording), then the way to its invoice. */
function rowActions(
  payment: CalendarPayment,
  lang: Language,
  texts: DashboardTexts,
  props: MaturityCalendarProps,
): RowAction[] {
  const moves: RowAction[] = transitionsFrom(payment.depositStatus).map((transition) => ({
    id: transition.id,
    label: (transition.calendarLabel ?? transition.label)[lang],
    onSelect: () => props.onStatusTransition(payment.id, transition.to),
  }));
  return [
    ...moves,
    {
      id: 'view-invoice',
      label: texts.viewInvoice,
      onSelect: () => {
        if (payment.invoiceNumber !== '') props.onViewInvoice(payment.invoiceNumber);
        else toast.info(`Viewing associated invoice: ${payment.invoiceNumber}`);
      },
    },
  ];
}

export function MaturityCalendar(props: MaturityCalendarProps): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = DASHBOARD_TEXTS[lang];
  const [reference] = useState(() => Date.now());
  const [bucket, setBucket] = useState<Bucket | null>(null);
  const [search, setSearch] = useState('');
  const groups = props.calendar?.groups ?? NO_GROUPS;
  const payments = props.calendar?.payments ?? NO_PAYMENTS;
  const complete = props.calendar?.complete ?? true;

  const figures = useMemo(() => bucketFigures(assignBuckets(groups, reference)), [groups, reference]);
  const bucketed = useMemo(() => assignBuckets(payments, reference), [payments, reference]);
  const rows = useMemo(() => visibleRows(bucketed, { bucket, search }), [bucketed, bucket, search]);
  const filtered = bucket !== null || search.trim() !== '';
  const rowCount = complete || filtered ? rows.length : Math.max(figures.all.count, rows.length);
  const rowCountKnown = complete || !filtered;

  return (
    <section
      class="dashboard-card dashboard-calendar"
      aria-labelledby="dashboard-calendar-title"
      style={{ '--calendar-rows': Math.min(Math.max(rowCount, 2), VISIBLE_ROWS) }}
    >
      <div class="dashboard-calendar-head">
        <div>
          <h2 id="dashboard-calendar-title" class="dashboard-card-title">
            <CalendarClock size={16} aria-hidden="true" />
            {texts.calendarTitle}
          </h2>
          <p class="dashboard-card-subtitle">{texts.calendarSubtitle}</p>
        </div>
        <div class="dashboard-priority" data-bucket-figure="priority">
          <div>
            <p class="dashboard-priority-title">{texts.priorityTitle}</p>
            <p class="dashboard-priority-subtitle">{texts.prioritySubtitle}</p>
          </div>
          <div class="dashboard-priority-figures">
            <p class="dashboard-priority-total">{formatMoney(figures.under7.total)}</p>
            <p class="dashboard-priority-count">
              {figures.under7.count} {texts.priorityPending}
            </p>
          </div>
        </div>
      </div>

      <div class="dashboard-buckets" role="group">
        {BUCKETS.map((key) => (
          <button
            key={key}
            type="button"
            class={`dashboard-bucket is-${key}`}
            data-bucket={key}
            aria-pressed={bucket === key}
            onClick={() => setBucket(toggleBucket(bucket, key))}
          >
            <span class="dashboard-bucket-label">
              {texts.bucketLabels[key]}
              {key === 'under7' && <span class="dashboard-bucket-tag">{texts.priorityTag}</span>}
            </span>
            <span class="dashboard-bucket-total">{formatMoney(figures[key].total)}</span>
            <span class="dashboard-bucket-count">
              {figures[key].count} {texts.bucketCaptions[key]}
            </span>
          </button>
        ))}
      </div>

      <div class="dashboard-filter-line">
        <span class="dashboard-filter-state" data-filter={bucket ?? 'all'}>
          {bucket === null ? (
            texts.allDocuments
          ) : (
            <>
              {texts.activeFilter}
              <strong>{bucket}</strong>
              <button type="button" class="dashboard-link-button" onClick={() => setBucket(null)}>
                {texts.reset}
              </button>
            </>
          )}
        </span>
        <label class="dashboard-search">
          <Search size={15} aria-hidden="true" />
          <input
            type="search"
            class="ui-input"
            data-field="calendar-search"
            placeholder={texts.searchPlaceholder}
            aria-label={texts.searchPlaceholder}
            value={search}
            onInput={(event) => setSearch(event.currentTarget.value)}
          />
        </label>
      </div>

      <VirtualTable<CalendarPayment>
        label={texts.calendarTitle}
        columns={[
          { header: texts.columnDocument, width: '30%' },
          { header: texts.columnDrawer, width: '27%' },
          { header: texts.columnDue, width: '22%' },
          { header: texts.columnAmount, numeric: true },
          { header: '', width: '52px' },
        ]}
        rowCount={rowCount}
        rowCountKnown={rowCountKnown}
        rowAt={(index) => rows[index]}
        rowKey={(payment) => payment.id}
        rowAttributes={(payment) => ({ 'data-payment': payment.id, 'data-status': payment.depositStatus })}
        emptyText={props.calendar === null || !rowCountKnown ? '' : texts.noRows}
        renderCells={(payment) => {
          const missing = missingForCompliance(payment);
          const Mark = missing.length === 0 ? ShieldCheck : ShieldAlert;
          return (
            <>
              <td>
                <span class="dashboard-cell-main">#{payment.invoiceNumber}</span>
                <span class="dashboard-cell-sub">
                  {payment.chequeNumber.trim() || texts.missing}
                  <span class="dashboard-method">{payment.method}</span>
                  <span
                    class={`dashboard-compliance ${missing.length === 0 ? 'is-compliant' : 'is-incomplete'}`}
                    title={complianceText(missing, texts)}
                    aria-label={complianceText(missing, texts)}
                    data-compliance={missing.length === 0 ? 'compliant' : missing.join(',')}
                  >
                    <Mark size={14} aria-hidden="true" />
                  </span>
                </span>
              </td>
              <td>
                <span class="dashboard-cell-main">{drawerText(payment, texts)}</span>
                <span class="dashboard-cell-sub">{payment.bankName.trim() || texts.noBank}</span>
              </td>
              <td>
                <span class="dashboard-cell-main">{dueDateText(payment.dueDate, texts)}</span>
                <span class="dashboard-cell-sub">
                  <DepositStatusBadge status={payment.depositStatus} t={t} />
                </span>
              </td>
              <td class="is-numeric dashboard-amount">{formatAmount(payment.amount)}</td>
              <td>
                <RowActionsMenu items={rowActions(payment, lang, texts, props)} label={texts.rowActions} />
              </td>
            </>
          );
        }}
      />
    </section>
  );
}
