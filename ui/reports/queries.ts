// What the sales journal reads: the active workspace's invoices and credit notes issued in a period (soft-
// deleted ones left out) with their base and VAT per rate. The database works every figure out, so that
// a period of any length costs the screen a count, its totals and the page in view, and an export one
// statement. The rules of those figures (which documents, a line's amount, a rate's VAT, a credit note's
// sign) are written here once, and the screen's reads build on the same statement (FIGURES).

import { numberColumn, textColumn } from '../data/columns';
import { LOCAL_DATABASE_URL, select } from '../data/sql';
import {
  type Journal,
  journalEntry,
  type JournalEntry,
  type JournalHeader,
  type JournalTotals,
  journalTotals,
  type KindRateFigures,
  rateKey,
  rateOfKey,
  type RateFigures,
} from './journal';
import type { Period } from './period';

type Row = Record<string, unknown>;

// Issue dates are YYYY-MM-DD; a date that came with a time of day still begins with its day, which the
// day's comparison settles. The plain range around it holds every such date and nothing is lost to it;
// it lets an index on the workspace and the issue date read the period's documents alone instead of the
// workspace's whole history. Binds the workspace, the first and the last day as $1, $2, $3.
const IN_PERIOD = `i.workspace_id = $1 AND i.deleted_at IS NULL AND i.document_type IN ('FACTURE', 'AVOIR')
                   AND i.issue_date >= $2 AND i.issue_date < date($3, '+1 day')
                   AND substr(i.issue_date, 1, 10) BETWEEN $2 AND $3`;

/** The journal's order: by day, then number; the id settles two documents that share both. */
function journalOrder(table = ''): string {
  return `${table}issue_date ASC, ${table}invoice_number ASC, ${table}id ASC`;
}

// The CTE of the documents a period's figures are summed over, read before their lines (FIGURES).
const MATERIALIZED_DOCUMENTS = 'documents AS MATERIALIZED';

// What a journal line shows of a document of `invoices i`.
const DOCUMENT_COLUMNS = `i.id, i.document_type, i.invoice_number, substr(i.issue_date, 1, 10) AS issue_date, i.status,
                          i.client_id`;

// A line amount in centimes: the unit price to the centime, times the quantity, rounded half away from
// zero (SQLite's ROUND). Rounding to four places first settles binary leftovers such as 1.005 × 100 =
// 100.49999999999999 on the decimal value that was typed, as the interface's money rules do.
export const LINE_AMOUNT_CENTIMES = `ROUND(ROUND(ROUND(ROUND(COALESCE(li.unit_price, 0) * 100, 4)) * COALESCE(li.quantity, 0), 4))`;

// A rate as a whole number of hundredths of a percent (rateKey in journal.ts), so 0.2 and 0.20000000001
// are one rate; a line without one is at 20 %.
const LINE_RATE_KEY = 'ROUND(COALESCE(li.vat_rate, 0.2) * 10000)';

// The VAT of one rate in one document, in centimes: the rate on the sum of that rate's line amounts,
// rounded once, half away from zero, after settling the product on four places as the documents' own
// totals do (`multiply` in money.ts; queries.test.ts holds the two to the same results).
export function rateVatCentimes(base: string, key: string): string {
  return `ROUND(ROUND(${base} * ${key} / 10000.0, 4))`;
}

// Whether a credit note's figures are turned round (creditNoteStoredPositive in journal.ts), from its
// amount before tax and its VAT, both over all its rates: one typed in the form carries positive amounts,
// one derived from an invoice negative ones, and both reduce the sales. Judged on the amount before tax,
// and on the VAT when that is nil.
function creditNoteSign(base: string, vat: string): string {
  return `CASE WHEN document_type = 'AVOIR' AND (${base} > 0 OR (${base} = 0 AND ${vat} > 0)) THEN -1 ELSE 1 END`;
}

// The sign of a document of `invoices i`, from its own lines (creditNoteSign); worked out for credit notes
// alone, the only documents it can turn. A credit note without lines keeps its sign.
const DOCUMENT_SIGN = `CASE WHEN i.document_type = 'AVOIR' THEN (
    SELECT ${creditNoteSign('SUM(base)', 'SUM(vat)')}
      FROM (SELECT SUM(${LINE_AMOUNT_CENTIMES}) AS base,
                   ${rateVatCentimes(`SUM(${LINE_AMOUNT_CENTIMES})`, LINE_RATE_KEY)} AS vat
              FROM line_items li WHERE li.invoice_id = i.id AND li.deleted_at IS NULL GROUP BY ${LINE_RATE_KEY}))
  ELSE 1 END`;

// The figures of the documents of a CTE `documents` (id, sign and more): the CTE `figures`, a row per
// document and rate with the document's columns, its rate_key, and its base and vat in centimes, turned
// by its sign. A document without lines has one row, whose rate_key, base and vat are null. The reads
// take what they need from this one statement, and none joins it back to the documents: SQLite would
// join the two without an index, a year of documents times a year of figures.
//
// The documents are read whole before their lines (MATERIALIZED_DOCUMENTS): read in turns, a document's
// row and its lines' pages push each other out of the connection's page cache wherever the file holds
// them apart, and a period's pages are read many times over (25 times over for a year of the screen
// benchmark's documents).
const FIGURES = `bases AS (
    SELECT d.*, CASE WHEN li.id IS NULL THEN NULL ELSE ${LINE_RATE_KEY} END AS rate_key,
           SUM(${LINE_AMOUNT_CENTIMES}) AS line_base
      FROM documents d LEFT JOIN line_items li ON li.invoice_id = d.id AND li.deleted_at IS NULL
     GROUP BY d.id, rate_key),
  figures AS (
    SELECT bases.*, sign * line_base AS base, sign * ${rateVatCentimes('line_base', 'rate_key')} AS vat FROM bases)`;

// Figures read as centimes; a credit note's nil figure turned round comes back as -0, shown as 0.
function centimesColumn(value: unknown): number {
  return numberColumn(value) || 0;
}

function periodValues(workspaceId: string, period: Period): (string | number)[] {
  return [workspaceId, period.from, period.to];
}

export async function countJournal(workspaceId: string, period: Period): Promise<number> {
  const [row] = await select<Row>(
    `SELECT COUNT(*) AS count FROM invoices i WHERE ${IN_PERIOD}`,
    periodValues(workspaceId, period),
  );
  return numberColumn(row?.count);
}

/** The period's totals: the VAT summary per rate, the invoices' and the credit notes' sums. */
export async function loadJournalTotals(workspaceId: string, period: Period): Promise<JournalTotals> {
  const rows = await select<Row>(
    // Only what the sums need goes through the statement's sorts.
    `WITH ${MATERIALIZED_DOCUMENTS} (SELECT i.id, i.document_type, ${DOCUMENT_SIGN} AS sign FROM invoices i WHERE ${IN_PERIOD}),
          ${FIGURES}
     SELECT document_type, rate_key, SUM(base) AS base, SUM(vat) AS vat
       FROM figures WHERE rate_key IS NOT NULL GROUP BY document_type, rate_key`,
    periodValues(workspaceId, period),
  );
  return journalTotals(
    rows.map((row): KindRateFigures => ({
      type: textColumn(row.document_type) === 'AVOIR' ? 'AVOIR' : 'FACTURE',
      rate: rateOfKey(numberColumn(row.rate_key)),
      base: centimesColumn(row.base),
      vat: centimesColumn(row.vat),
    })),
  );
}

/** `limit` journal entries from position `offset`, in the journal's order; all of them without a limit. */
export async function loadJournalEntries(
  workspaceId: string,
  period: Period,
  offset = 0,
  limit = -1,
): Promise<JournalEntry[]> {
  const rows = await select<Row>(
    `WITH documents AS (SELECT ${DOCUMENT_COLUMNS}, ${DOCUMENT_SIGN} AS sign FROM invoices i WHERE ${IN_PERIOD}
                         ORDER BY ${journalOrder()} LIMIT $4 OFFSET $5),
          ${FIGURES}
     SELECT f.id, f.invoice_number, f.document_type, f.issue_date, f.status, c.name AS client_name, c.ice AS client_ice,
            f.rate_key, f.base, f.vat
       FROM figures f LEFT JOIN clients c ON c.id = f.client_id
      ORDER BY ${journalOrder('f.')}, f.rate_key`,
    [...periodValues(workspaceId, period), limit, offset],
  );
  // A row per document and rate, a document's rows next to each other.
  const documents: { header: JournalHeader; rates: RateFigures[] }[] = [];
  for (const row of rows) {
    const id = textColumn(row.id);
    let current = documents[documents.length - 1];
    if (current === undefined || current.header.id !== id) {
      current = {
        header: {
          id,
          number: textColumn(row.invoice_number),
          type: textColumn(row.document_type) === 'AVOIR' ? 'AVOIR' : 'FACTURE',
          issueDate: textColumn(row.issue_date),
          clientName: textColumn(row.client_name),
          clientIce: textColumn(row.client_ice),
          status: textColumn(row.status),
        },
        rates: [],
      };
      documents.push(current);
    }
    if (row.rate_key !== null && row.rate_key !== undefined) {
      current.rates.push({
        rate: rateOfKey(numberColumn(row.rate_key)),
        base: centimesColumn(row.base),
        vat: centimesColumn(row.vat),
      });
    }
  }
  return documents.map(({ header, rates }) => journalEntry(header, rates));
}

/** The whole journal of a period at once. */
export async function loadJournal(workspaceId: string, period: Period): Promise<Journal> {
  const [entries, totals] = await Promise.all([
    loadJournalEntries(workspaceId, period),
    loadJournalTotals(workspaceId, period),
  ]);
  return { entries, ...totals };
}

/** A statement as the host's SQL bridge takes it. */
export interface Statement {
  db: string;
  query: string;
  values: (string | number)[];
}

/**
 * The journal of a period as the rows of its export, one per document in the journal's order: date,
 * number, `typeNames` of its kind, client, client ICE, base and VAT at each of `rates` (every rate of the
 * period, as its totals give them), base, VAT, total, status, the amounts in MAD. Its columns are named
 * c0, c1, ... in that order.
 */
export function journalExportStatement(
  workspaceId: string,
  period: Period,
  rates: readonly number[],
  typeNames: { FACTURE: string; AVOIR: string },
): Statement {
  const values: (string | number)[] = [...periodValues(workspaceId, period)];
  const bind = (value: string | number) => `$${values.push(value)}`;
  const keys = rates.map((rate) => bind(rateKey(rate)));
  // The rates are known, so each document's lines are summed per rate in one pass over them, grouped in
  // the journal's order: a year of documents is read with a single sort, and a credit note's sign comes
  // from the sums at hand. The figures follow the same rules as FIGURES' (the line amount, the rate's
  // VAT, the credit note's sign).
  const lineBases = keys.map(
    (key, index) =>
      `SUM(CASE WHEN ${LINE_RATE_KEY} = ${key} THEN ${LINE_AMOUNT_CENTIMES} END) AS base_${index}`,
  );
  const rateVats = keys.map((key, index) => `${rateVatCentimes(`base_${index}`, key)} AS vat_${index}`);
  const vatSum = keys.length === 0 ? '0' : keys.map((_, index) => `COALESCE(vat_${index}, 0)`).join(' + ');
  const amount = (column: string) => `signed.sign * COALESCE(${column}, 0) / 100.0`;
  const columns = [
    'signed.issue_date',
    'signed.invoice_number',
    `CASE signed.document_type WHEN 'AVOIR' THEN ${bind(typeNames.AVOIR)} ELSE ${bind(typeNames.FACTURE)} END`,
    "COALESCE(c.name, '')",
    "COALESCE(c.ice, '')",
    ...keys.flatMap((_, index) => [amount(`signed.base_${index}`), amount(`signed.vat_${index}`)]),
    amount('signed.base'),
    amount('signed.vat'),
    amount('signed.base + signed.vat'),
    'signed.status',
  ];
  return {
    db: LOCAL_DATABASE_URL,
    // The period's filter comes first in the text: the bridge numbers the values in order of appearance.
    query: `WITH ${MATERIALIZED_DOCUMENTS} (SELECT ${DOCUMENT_COLUMNS} FROM invoices i WHERE ${IN_PERIOD}),
       per_document AS (
         SELECT d.issue_date, d.invoice_number, d.id, d.document_type, d.status, d.client_id,
                ${[...lineBases, `SUM(${LINE_AMOUNT_CENTIMES}) AS base`].join(', ')}
           FROM documents d LEFT JOIN line_items li ON li.invoice_id = d.id AND li.deleted_at IS NULL
          GROUP BY 1, 2, 3),
       taxed AS (SELECT per_document.*${rateVats.map((vat) => `, ${vat}`).join('')} FROM per_document),
       summed AS (SELECT taxed.*, ${vatSum} AS vat FROM taxed),
       signed AS (SELECT summed.*, ${creditNoteSign('base', 'vat')} AS sign FROM summed)
     SELECT ${columns.map((column, index) => `${column} AS c${index}`).join(', ')}
       FROM signed LEFT JOIN clients c ON c.id = signed.client_id
      ORDER BY ${journalOrder('signed.')}`,
    values,
  };
}
