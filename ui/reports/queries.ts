// What the sales journal reads: the active workspace's invoices and credit notes issued in a period (soft-
// deleted ones left out), and the sum of their lines' amounts per VAT rate. The database adds the line
// amounts up so that a year of documents crosses the bridge as one row per document and rate, not one per
// line; each line amount is rounded to the centime the way the documents' own totals round it.

import { numberColumn, textColumn } from '../data/columns';
import { select } from '../data/sql';
import { buildJournal, type Journal, type JournalHeader, type RateBase } from './journal';
import type { Period } from './period';

type Row = Record<string, unknown>;

// Issue dates are YYYY-MM-DD; a date that came with a time of day still begins with its day, which the
// day's comparison settles. The plain range around it holds every such date and nothing is lost to it;
// it lets an index on the workspace and the issue date read the period's documents alone instead of the
// workspace's whole history.
const IN_PERIOD = `i.workspace_id = $1 AND i.deleted_at IS NULL AND i.document_type IN ('FACTURE', 'AVOIR')
                   AND i.issue_date >= $2 AND i.issue_date < date($3, '+1 day')
                   AND substr(i.issue_date, 1, 10) BETWEEN $2 AND $3`;

// A line amount in centimes: the unit price to the centime, times the quantity, rounded half away from
// zero (SQLite's ROUND). Rounding to four places first settles binary leftovers such as 1.005 × 100 =
// 100.49999999999999 on the decimal value that was typed, as the interface's money rules do.
export const LINE_AMOUNT_CENTIMES = `ROUND(ROUND(ROUND(ROUND(COALESCE(li.unit_price, 0) * 100, 4)) * COALESCE(li.quantity, 0), 4))`;

export async function loadJournal(workspaceId: string, period: Period): Promise<Journal> {
  const values = [workspaceId, period.from, period.to];
  const [headerRows, baseRows] = await Promise.all([
    select<Row>(
      `SELECT i.id, i.invoice_number, i.document_type, substr(i.issue_date, 1, 10) AS issue_date, i.status,
              c.name AS client_name, c.ice AS client_ice
         FROM invoices i LEFT JOIN clients c ON c.id = i.client_id
        WHERE ${IN_PERIOD}
        ORDER BY issue_date ASC, i.invoice_number ASC`,
      values,
    ),
    select<Row>(
      `SELECT li.invoice_id AS document_id, COALESCE(li.vat_rate, 0.2) AS rate,
              SUM(${LINE_AMOUNT_CENTIMES}) AS base
         FROM invoices i JOIN line_items li ON li.invoice_id = i.id AND li.deleted_at IS NULL
        WHERE ${IN_PERIOD}
        GROUP BY li.invoice_id, rate`,
      values,
    ),
  ]);
  const headers: JournalHeader[] = headerRows.map((row) => ({
    id: textColumn(row.id),
    number: textColumn(row.invoice_number),
    type: textColumn(row.document_type) === 'AVOIR' ? 'AVOIR' : 'FACTURE',
    issueDate: textColumn(row.issue_date),
    clientName: textColumn(row.client_name),
    clientIce: textColumn(row.client_ice),
    status: textColumn(row.status),
  }));
  const bases: RateBase[] = baseRows.map((row) => ({
    documentId: textColumn(row.document_id),
    rate: numberColumn(row.rate),
    base: numberColumn(row.base),
  }));
  return buildJournal(headers, bases);
}
