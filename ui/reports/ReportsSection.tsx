// The "Reports" section: the sales journal of a period (the workspace's invoices and credit notes with
// their base and VAT per rate) and, below it, the VAT summary per rate with the period's totals, credit
// notes netted. Exports to CSV and to a workbook through the desktop's save dialog. The journal is read a
// page at a time as it scrolls into view, the summary summed by the database, so a year of documents opens
// as fast as a week. The rows are drawn as soon as they are read; the summary, which reads the whole
// period, lands after them, and until it does the journal's rate columns are those of the rows read.

import './reports.css';

import { FileDown, FileSpreadsheet, Loader2 } from 'lucide-preact';
import type { JSX } from 'preact';
import { useMemo, useState } from 'preact/hooks';

import { type Centimes, formatMoney } from '../common/money';
import { PAGE_SIZE, useWindowedList, type WindowedSource } from '../common/useWindowedList';
import { VirtualTable } from '../common/VirtualTable';
import { errorText } from '../data/invoke';
import type { Language } from '../data/settings';
import { useLanguage } from '../i18n/language';
import type { SectionInputs } from '../shell/SectionOutlet';
import { toast } from '../widgets/toast';
import { chooseExportFile, type ExportFormat, writeExport } from './exportFile';
import { EMPTY_TOTALS, figuresAt, type JournalEntry, type JournalTotals, ratesOf } from './journal';
import type { Period } from './period';
import { PeriodPicker, usePeriod } from './PeriodPicker';
import { countJournal, loadJournalEntries, loadJournalTotals } from './queries';
import { journalTables, rateText } from './tables';
import { REPORTS_TEXTS } from './texts';

/** The journal of one workspace and period, as the windowed table reads it. */
function journalSource(
  workspaceId: string,
  period: Period,
  onTotalsFailed: (failure: unknown) => void,
): WindowedSource<JournalEntry, JournalTotals> {
  return {
    count: () => countJournal(workspaceId, period),
    page: (_, offset, limit) => loadJournalEntries(workspaceId, period, offset, limit),
    totals: () =>
      loadJournalTotals(workspaceId, period).catch((failure: unknown) => {
        onTotalsFailed(failure);
        throw failure;
      }),
  };
}

function amount(centimes: Centimes, lang: Language): string {
  return formatMoney(centimes, { figure: lang === 'fr' ? 'grouped' : 'us' });
}

/** The rows of the journal's first page that have been read. */
function firstRows(list: {
  rowCount: number;
  rowAt: (index: number) => JournalEntry | undefined;
}): JournalEntry[] {
  const rows: JournalEntry[] = [];
  for (let index = 0; index < Math.min(list.rowCount, PAGE_SIZE); index++) {
    const row = list.rowAt(index);
    if (row !== undefined) rows.push(row);
  }
  return rows;
}

export function ReportsSection(inputs: SectionInputs): JSX.Element {
  const { lang } = useLanguage();
  const texts = REPORTS_TEXTS[lang];
  const periodState = usePeriod('thisMonth');
  const { period } = periodState;
  const journalKey = `${inputs.workspaceId} ${period.from} ${period.to}`;
  // A period whose totals cannot be read says so, since the summary has nothing to show without them.
  const [totalsFailedFor, setTotalsFailedFor] = useState<string | null>(null);
  const source = useMemo(
    () =>
      journalSource(inputs.workspaceId, period, (failure) => {
        toast.error(`${texts.loadFailed}: ${errorText(failure)}`);
        setTotalsFailedFor(journalKey);
      }),
    [journalKey, texts.loadFailed],
  );
  const list = useWindowedList(source, journalKey, 'Failed to load the sales journal:');
  const { loading } = list;
  const totalsPending = list.totals === undefined;
  const totalsFailed = totalsPending && totalsFailedFor === journalKey;
  const totals = list.totals ?? EMPTY_TOTALS;
  const rates = list.totals?.rates ?? ratesOf(firstRows(list));
  const [exporting, setExporting] = useState(false);
  /** The name of the file being written, while the host writes it. */
  const [writing, setWriting] = useState<string | null>(null);

  const exportAs = async (format: ExportFormat) => {
    setExporting(true);
    try {
      const chosen = await chooseExportFile(format, texts.fileName(period.from, period.to));
      if (chosen === null) return;
      // The host writes on a worker, reading the journal itself as it writes.
      setWriting(chosen.name);
      const outcome = await writeExport(
        chosen,
        format,
        journalTables(inputs.workspaceId, period, totals, lang),
        lang,
      );
      if (outcome.kind === 'saved') toast.success(texts.exported(outcome.name));
      else toast.error(texts.writeFailed(outcome.cause, outcome.message));
    } catch (failure) {
      console.error('Failed to export the sales journal:', failure);
      toast.error(`${texts.exportFailed}: ${errorText(failure)}`);
    } finally {
      setWriting(null);
      setExporting(false);
    }
  };

  const { columns } = texts;
  const rateColumns = rates.flatMap((rate) => [
    { header: texts.baseAt(rateText(rate, lang)), numeric: true, width: '120px' },
    { header: texts.vatAt(rateText(rate, lang)), numeric: true, width: '110px' },
  ]);
  const { summary } = totals;

  return (
    <div class="ui-screen ui-screen-list reports-screen" data-screen="reports">
      <div class="ui-header">
        <div>
          <h2 class="ui-title">{texts.title}</h2>
          <p class="ui-subtitle">{texts.subtitle}</p>
        </div>
        <div class="reports-exports" aria-busy={writing !== null ? 'true' : 'false'}>
          {writing !== null ? (
            <span class="reports-writing" role="status" data-field="writing" title={writing}>
              <Loader2 size={16} aria-hidden="true" class="reports-spinner" />
              {texts.writing}
            </span>
          ) : null}
          <button
            type="button"
            class="widget-button"
            data-action="export-csv"
            disabled={exporting || loading || totalsPending}
            onClick={() => void exportAs('csv')}
          >
            <FileDown size={16} aria-hidden="true" />
            {texts.exportCsv}
          </button>
          <button
            type="button"
            class="widget-button widget-button-primary"
            data-action="export-xlsx"
            disabled={exporting || loading || totalsPending}
            onClick={() => void exportAs('xlsx')}
          >
            <FileSpreadsheet size={16} aria-hidden="true" />
            {texts.exportXlsx}
          </button>
        </div>
      </div>

      <div class="ui-toolbar reports-toolbar">
        <PeriodPicker state={periodState} label={texts.title} lang={lang} />
        <span class="ui-count" data-field="count">
          {loading || !list.counted ? texts.loading : texts.documentCount(list.rowCount)}
        </span>
      </div>

      <VirtualTable<JournalEntry>
        label={texts.journalTitle}
        columns={[
          { header: columns.date, width: '104px' },
          { header: columns.number, width: '150px' },
          { header: columns.client, width: '210px' },
          { header: columns.ice, width: '150px' },
          ...rateColumns,
          { header: columns.base, numeric: true, width: '130px' },
          { header: columns.vat, numeric: true, width: '120px' },
          { header: columns.total, numeric: true, width: '130px' },
          { header: columns.status, width: '90px' },
        ]}
        rowCount={list.rowCount}
        rowAt={list.rowAt}
        onRangeChange={list.onRangeChange}
        rowKey={(entry) => entry.id}
        rowAttributes={(entry) => ({
          'data-document': entry.number,
          class: entry.type === 'AVOIR' ? 'reports-credit-note' : '',
        })}
        emptyText={loading ? '' : texts.empty}
        renderCells={(entry) => (
          <>
            <td>{entry.issueDate}</td>
            <td>
              <span class="ui-cell-stack">
                <strong>{entry.number}</strong>
                <small>{texts.typeNames[entry.type]}</small>
              </span>
            </td>
            <td>{entry.clientName === '' ? '—' : entry.clientName}</td>
            <td>{entry.clientIce === '' ? '—' : entry.clientIce}</td>
            {rates.flatMap((rate) => {
              const figures = figuresAt(entry, rate);
              return [
                <td key={`b${rate}`} class="is-numeric">
                  {amount(figures.base, lang)}
                </td>,
                <td key={`v${rate}`} class="is-numeric">
                  {amount(figures.vat, lang)}
                </td>,
              ];
            })}
            <td class="is-numeric">{amount(entry.base, lang)}</td>
            <td class="is-numeric">{amount(entry.vat, lang)}</td>
            <td class="is-numeric" data-field="total">
              <strong>{amount(entry.total, lang)}</strong>
            </td>
            <td>
              <span class="ui-badge">{entry.status}</span>
            </td>
          </>
        )}
      />

      <section
        class="reports-summary"
        data-part="vat-summary"
        aria-label={texts.summaryTitle}
        aria-busy={totalsPending && !totalsFailed ? 'true' : 'false'}
      >
        <h3>{texts.summaryTitle}</h3>
        <table class="reports-summary-table">
          <thead>
            <tr>
              <th>{columns.rate}</th>
              <th class="is-numeric">{columns.base}</th>
              <th class="is-numeric">{columns.vat}</th>
              <th class="is-numeric">{columns.total}</th>
            </tr>
          </thead>
          <tbody>
            {summary.rates.map((figures) => (
              <tr key={figures.rate} data-rate={String(figures.rate)}>
                <td>{rateText(figures.rate, lang)}</td>
                <td class="is-numeric">{amount(figures.base, lang)}</td>
                <td class="is-numeric">{amount(figures.vat, lang)}</td>
                <td class="is-numeric">{amount(figures.base + figures.vat, lang)}</td>
              </tr>
            ))}
          </tbody>
          <tfoot>
            {(
              [
                ['invoices', texts.invoices, summary.invoices],
                ['credit-notes', texts.creditNotes, summary.creditNotes],
                ['net', texts.net, summary],
              ] as const
            ).map(([key, label, figures]) => (
              <tr key={key} data-total={key}>
                <th scope="row">{label}</th>
                {[figures.base, figures.vat, figures.total].map((figure, index) => (
                  <td key={index} class={totalsPending ? 'is-numeric reports-pending' : 'is-numeric'}>
                    {totalsPending ? (totalsFailed ? '—' : '…') : amount(figure, lang)}
                  </td>
                ))}
              </tr>
            ))}
          </tfoot>
        </table>
      </section>
    </div>
  );
}
