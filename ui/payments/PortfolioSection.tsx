// The "Portefeuille" section: the cheques and bills of the workspace with the totals of each collection
// place, a tab per kind, a search and a status filter, the overdue mark, and a row menu that moves an
// instrument on, shows its invoice, or records what the paper says (number, bank, drawer, due date).

import './portfolio.css';

import { AlertTriangle, ShieldCheck } from 'lucide-preact';
import type { JSX } from 'preact';
import { useCallback, useEffect, useId, useMemo, useState } from 'preact/hooks';

import { formatAmount, formatMoney } from '../common/money';
import { rowsTable } from '../common/ListScreenFrame';
import { VirtualTable } from '../common/VirtualTable';
import type { Language } from '../data/settings';
import { type DictionaryKey, useLanguage } from '../i18n/language';
import type { SectionInputs } from '../shell/SectionOutlet';
import { RowActionsMenu, type RowAction } from '../widgets/RowActionsMenu';
import { SearchableSelect, type SelectOption } from '../widgets/SearchableSelect';
import { toast } from '../widgets/toast';
import { DetailsPanel } from './DetailsPanel';
import {
  DEPOSIT_STATUSES,
  type DepositStatus,
  dueDateInstant,
  type InstrumentMethod,
  isOverdue,
  loadPortfolioPayments,
  portfolioTotals,
  type PortfolioPayment,
  setDepositStatus,
  transitionsFrom,
  visiblePayments,
} from './model';
import { portfolioMenuPlacement } from './placement';
import { DEPOSIT_STATUS_LOOK, DepositStatusBadge } from './StatusBadge';
import { PORTFOLIO_TEXTS } from './texts';

/** The four totals: title, description and the place they add up. */
const TOTAL_CARDS: readonly { status: DepositStatus; title: DictionaryKey; description: DictionaryKey }[] = [
  { status: 'PORTEFEUILLE', title: 'portfolioWallet', description: 'portfolioWalletDesc' },
  { status: 'REMIS_ENCAISSEMENT', title: 'statusSubmitted', description: 'portfolioDepositedDesc' },
  { status: 'ENCAISSE', title: 'portfolioCollected', description: 'portfolioCollectedDesc' },
  { status: 'IMPAYE', title: 'portfolioUnpaid', description: 'portfolioUnpaidDesc' },
];

const TABS: readonly { method: InstrumentMethod; label: DictionaryKey }[] = [
  { method: 'CHECK', label: 'portfolioChecks' },
  { method: 'TRAITE', label: 'portfolioBills' },
];

/** A due date as day, short month and year in the language's way; the stored text when unreadable. */
function dueDateText(dueDate: string, lang: Language): string {
  const instant = dueDateInstant(dueDate);
  if (instant === null) return dueDate === '' ? '—' : dueDate;
  return new Intl.DateTimeFormat(lang === 'fr' ? 'fr-FR' : 'en-US', {
    day: '2-digit',
    month: 'short',
    year: 'numeric',
    timeZone: 'UTC',
  }).format(instant);
}

export function PortfolioSection(inputs: SectionInputs): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = PORTFOLIO_TEXTS[lang];
  const [payments, setPayments] = useState<readonly PortfolioPayment[]>([]);
  const [loading, setLoading] = useState(true);
  const [method, setMethod] = useState<InstrumentMethod>('CHECK');
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState<DepositStatus | 'ALL'>('ALL');
  const [editing, setEditing] = useState<PortfolioPayment | null>(null);
  const workspaceId = inputs.workspaceId;
  const filterId = useId();

  const reload = useCallback(async () => {
    setLoading(true);
    try {
      setPayments(await loadPortfolioPayments(workspaceId));
    } catch (failure) {
      // The rows shown stay as they were.
      console.error('Error loading payments in local Portefeuille:', failure);
    } finally {
      setLoading(false);
    }
  }, [workspaceId]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const totals = useMemo(() => portfolioTotals(payments), [payments]);
  const rows = useMemo(
    () => visiblePayments(payments, { method, search, status }),
    [payments, method, search, status],
  );
  const now = new Date();

  const statusOptions = useMemo<SelectOption[]>(
    () => [
      { value: 'ALL', label: t.allStatuses },
      ...DEPOSIT_STATUSES.map((code) => ({ value: code, label: t[DEPOSIT_STATUS_LOOK[code].key] })),
    ],
    [t],
  );

  const move = async (payment: PortfolioPayment, to: DepositStatus) => {
    try {
      await setDepositStatus(payment.id, to);
      await reload();
    } catch (failure) {
      console.error('Failed to update the deposit status:', failure);
      toast.error(texts.transitionFailed);
    }
  };

  const viewInvoice = (payment: PortfolioPayment) => {
    if (payment.invoiceNumber !== '') inputs.onViewInvoice(payment.invoiceNumber);
    else toast.info(`Invoice Number: ${payment.invoiceNumber}`);
  };

  const menu = (payment: PortfolioPayment): RowAction[] => [
    ...transitionsFrom(payment.depositStatus).map((transition) => ({
      id: transition.id,
      label: transition.label[lang],
      onSelect: () => void move(payment, transition.to),
    })),
    {
      id: 'view-invoice',
      label: texts.viewInvoice,
      separatorBefore: true,
      onSelect: () => viewInvoice(payment),
    },
    { id: 'edit', label: texts.editDetails, onSelect: () => setEditing(payment) },
  ];

  const amountText = (amount: number) => formatAmount(amount, { figure: lang === 'fr' ? 'grouped' : 'us' });
  const { columns } = texts;

  return (
    <div class="ui-screen ui-screen-list portfolio-screen" data-screen="portfolio">
      <div class="ui-header">
        <div>
          <h1 class="ui-title section-title">{texts.title}</h1>
          <p class="ui-subtitle">{texts.subtitle}</p>
        </div>
        <aside class="portfolio-safeguard">
          <ShieldCheck size={20} aria-hidden="true" />
          <div>
            <strong>{texts.safeguardTitle}</strong>
            <span>{texts.safeguardText}</span>
          </div>
        </aside>
      </div>

      <div class="portfolio-totals">
        {TOTAL_CARDS.map((card) => (
          <section
            key={card.status}
            class={`portfolio-total portfolio-total-${DEPOSIT_STATUS_LOOK[card.status].tone}${card.status === 'IMPAYE' ? ' is-danger' : ''}`}
            data-total={card.status}
          >
            <h3>{t[card.title]}</h3>
            {/* Moroccan figures whatever the language. */}
            <strong>{formatMoney(totals[card.status])}</strong>
            <p>{t[card.description]}</p>
          </section>
        ))}
      </div>

      <div class="portfolio-tabs" role="tablist">
        {TABS.map((tab) => (
          <button
            key={tab.method}
            type="button"
            role="tab"
            class="portfolio-tab"
            aria-selected={method === tab.method ? 'true' : 'false'}
            data-tab={tab.method}
            onClick={() => setMethod(tab.method)}
          >
            {t[tab.label]}
          </button>
        ))}
      </div>

      <div class="ui-toolbar">
        <input
          type="search"
          class="ui-input ui-search"
          data-field="filter"
          placeholder={texts.searchPlaceholder}
          aria-label={texts.searchPlaceholder}
          value={search}
          onInput={(event) => setSearch(event.currentTarget.value)}
        />
        <div class="portfolio-status-filter" data-field="status-filter">
          <label for={`${filterId}-status`}>{texts.statusFilterLabel}</label>
          <SearchableSelect
            id={`${filterId}-status`}
            options={statusOptions}
            value={status}
            onChange={(value) => setStatus(value as DepositStatus | 'ALL')}
            placeholder={t.allStatuses}
          />
        </div>
      </div>

      <VirtualTable
        label={texts.title}
        columns={[
          { header: columns.number, width: '92px' },
          { header: columns.bank, width: '112px' },
          { header: columns.drawer },
          { header: columns.invoice, width: '128px' },
          { header: columns.dueDate, width: '150px' },
          { header: columns.status, width: '152px' },
          { header: columns.amount, width: '116px', numeric: true },
          { header: '', width: '40px' },
        ]}
        {...rowsTable(rows)}
        rowKey={(payment) => payment.id}
        rowAttributes={(payment) => ({ 'data-payment': payment.id })}
        emptyText={loading && payments.length === 0 ? texts.loading : texts.empty}
        renderCells={(payment) => {
          const overdue = isOverdue(payment, now);
          return (
            <>
              <td class="portfolio-number">{payment.chequeNumber || texts.noNumber}</td>
              <td>{payment.bankName || '—'}</td>
              <td>
                <div class="ui-cell-stack">
                  <span>{payment.drawerName || payment.clientName || '—'}</span>
                  {payment.clientEmail !== '' && <span class="ui-secondary">{payment.clientEmail}</span>}
                </div>
              </td>
              <td>{`#${payment.invoiceNumber}`}</td>
              <td>
                <div class={`ui-cell-stack${overdue ? ' is-overdue' : ''}`} data-due={payment.dueDate}>
                  <span>{dueDateText(payment.dueDate, lang)}</span>
                  {overdue && (
                    <span class="portfolio-overdue" data-overdue="true">
                      {/* The sign is drawn, not typed: a machine without a colour emoji font shows a box. */}
                      <AlertTriangle size={12} aria-hidden="true" />
                      {texts.overdue}
                    </span>
                  )}
                </div>
              </td>
              <td>
                <DepositStatusBadge status={payment.depositStatus} t={t} />
              </td>
              <td class="is-numeric">{amountText(payment.amount)}</td>
              <td class="portfolio-actions">
                <RowActionsMenu
                  items={menu(payment)}
                  label={columns.actions}
                  place={(button) =>
                    portfolioMenuPlacement(payment.depositStatus, button.getBoundingClientRect(), {
                      width: window.innerWidth,
                      height: window.innerHeight,
                    })
                  }
                />
              </td>
            </>
          );
        }}
      />

      <footer class="portfolio-closing">
        <p>{texts.closingNotice}</p>
        <span class="portfolio-tag">{texts.closingTag}</span>
      </footer>

      <DetailsPanel
        payment={editing}
        texts={texts.details}
        closeLabel={t.closeLabel}
        onClose={() => setEditing(null)}
        onSaved={() => {
          setEditing(null);
          toast.success(texts.details.saved);
          void reload();
        }}
      />
    </div>
  );
}
