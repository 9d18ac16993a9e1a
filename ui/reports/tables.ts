// The journal as tables of cells, the one shape both export formats write: a table per part (the journal,
// then the VAT summary), a header row, and cells that keep their kind, so a spreadsheet gets numbers as
// numbers and dates as dates and the CSV writes each kind in the language's way.

import { fromCentimes } from '../common/money';
import type { Language } from '../data/settings';
import { figuresAt, type Figures, type Journal } from './journal';
import { REPORTS_TEXTS } from './texts';

export type Cell =
  | { kind: 'text'; value: string }
  /** YYYY-MM-DD. */
  | { kind: 'date'; value: string }
  /** MAD, two decimals. */
  | { kind: 'money'; value: number }
  /** A fraction: 0.2 is 20 %. */
  | { kind: 'rate'; value: number };

export interface Table {
  name: string;
  header: string[];
  rows: Cell[][];
}

const text = (value: string): Cell => ({ kind: 'text', value });
const money = (centimes: number): Cell => ({ kind: 'money', value: fromCentimes(centimes) });

/** A rate as people write it: "20 %" in French, "20%" in English; "5,5 %" / "5.5%". */
export function rateText(rate: number, lang: Language): string {
  const percent = Number((rate * 100).toFixed(2));
  return lang === 'fr' ? `${String(percent).replace('.', ',')} %` : `${percent}%`;
}

function figureCells(figures: Figures): Cell[] {
  return [money(figures.base), money(figures.vat), money(figures.total)];
}

export function journalTables(journal: Journal, lang: Language): Table[] {
  const t = REPORTS_TEXTS[lang];
  const c = t.columns;
  const rateHeads = journal.rates.flatMap((rate) => [
    t.baseAt(rateText(rate, lang)),
    t.vatAt(rateText(rate, lang)),
  ]);
  const entries: Table = {
    name: t.journalTitle,
    header: [c.date, c.number, c.type, c.client, c.ice, ...rateHeads, c.base, c.vat, c.total, c.status],
    rows: journal.entries.map((entry) => [
      { kind: 'date', value: entry.issueDate },
      text(entry.number),
      text(t.typeNames[entry.type]),
      text(entry.clientName),
      text(entry.clientIce),
      ...journal.rates.flatMap((rate) => {
        const figures = figuresAt(entry, rate);
        return [money(figures.base), money(figures.vat)];
      }),
      ...figureCells(entry),
      text(entry.status),
    ]),
  };
  const { summary } = journal;
  const summaryTable: Table = {
    name: t.summaryTitle,
    header: [c.rate, c.base, c.vat, c.total],
    rows: [
      ...summary.rates.map((figures): Cell[] => [
        { kind: 'rate', value: figures.rate },
        ...figureCells({ ...figures, total: figures.base + figures.vat }),
      ]),
      [text(t.invoices), ...figureCells(summary.invoices)],
      [text(t.creditNotes), ...figureCells(summary.creditNotes)],
      [text(t.net), ...figureCells(summary)],
    ],
  };
  return [entries, summaryTable];
}
