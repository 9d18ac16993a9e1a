// The journal as tables, the one shape both export formats write: a table per part (the journal, then
// the VAT summary), a header row, the kind of each column said once, and rows of plain values, so a
// spreadsheet gets numbers as numbers and dates as dates and the CSV writes each kind in the language's
// way. The journal's rows come straight from the database: a year of documents is one statement, which
// the host runs itself as it writes either file.

import { fromCentimes } from '../common/money';
import type { Language } from '../data/settings';
import type { Figures, JournalTotals } from './journal';
import type { Period } from './period';
import { journalExportStatement, type Statement } from './queries';
import { REPORTS_TEXTS } from './texts';

/**
 * How a column's values are written: a date is a YYYY-MM-DD text, an amount a number of MAD with two
 * decimals, a rate a fraction (0.2 is 20 %). A text in a column of another kind stays a text (the
 * summary's label rows sit in its column of rates), and null is an empty cell.
 */
export type CellKind = 'text' | 'date' | 'money' | 'rate';
export type CellValue = string | number | null;

interface TableHead {
  name: string;
  header: string[];
  kinds: CellKind[];
}

export interface Table extends TableHead {
  rows: CellValue[][];
}

/** A table whose rows a statement reads, its columns in the header's order. */
export interface StatementTable extends TableHead {
  statement: Statement;
}

/** A rate as people write it: "20 %" in French, "20%" in English; "5,5 %" / "5.5%". */
export function rateText(rate: number, lang: Language): string {
  const percent = Number((rate * 100).toFixed(2));
  return lang === 'fr' ? `${String(percent).replace('.', ',')} %` : `${percent}%`;
}

function figureValues(figures: Figures): number[] {
  return [fromCentimes(figures.base), fromCentimes(figures.vat), fromCentimes(figures.total)];
}

/** The journal of `period` (as a statement) and its VAT summary, with the columns of `totals`' rates. */
export function journalTables(
  workspaceId: string,
  period: Period,
  totals: JournalTotals,
  lang: Language,
): [StatementTable, Table] {
  const t = REPORTS_TEXTS[lang];
  const c = t.columns;
  const rateHeads = totals.rates.flatMap((rate) => [
    t.baseAt(rateText(rate, lang)),
    t.vatAt(rateText(rate, lang)),
  ]);
  const journal: StatementTable = {
    name: t.journalTitle,
    header: [c.date, c.number, c.type, c.client, c.ice, ...rateHeads, c.base, c.vat, c.total, c.status],
    kinds: [
      'date',
      'text',
      'text',
      'text',
      'text',
      ...totals.rates.flatMap((): CellKind[] => ['money', 'money']),
      'money',
      'money',
      'money',
      'text',
    ],
    statement: journalExportStatement(workspaceId, period, totals.rates, t.typeNames),
  };
  const { summary } = totals;
  const summaryTable: Table = {
    name: t.summaryTitle,
    header: [c.rate, c.base, c.vat, c.total],
    kinds: ['rate', 'money', 'money', 'money'],
    rows: [
      ...summary.rates.map((figures) => [
        figures.rate,
        ...figureValues({ ...figures, total: figures.base + figures.vat }),
      ]),
      [t.invoices, ...figureValues(summary.invoices)],
      [t.creditNotes, ...figureValues(summary.creditNotes)],
      [t.net, ...figureValues(summary)],
    ],
  };
  return [journal, summaryTable];
}
