// What a client's statement of account reads: the client's invoices and credit notes of the active
// workspace (deleted ones and drafts come along, and the statement's rules leave them out), and the
// payments collected from the client. Both up to the period's end: the movements before the period make
// the balance carried in. Time stamps are UTC; the days they fall on are the user's local days.

import { toCentimes } from '../common/money';
import { numberColumn, textColumn } from '../data/columns';
import { select } from '../data/sql';
import { businessDate } from '../data/time';
import { dueDateInstant } from '../payments/model';
import type { Period } from '../reports/period';
import { buildStatement, type Statement, type StatementDocument, type StatementPayment } from './statement';

type Row = Record<string, unknown>;

/**
 * The local day of a stored moment: a plain date is that day; a time stamp (UTC, as the database writes
 * them, with or without its zone) is the day it fell on where the user is. '' when it cannot be read.
 */
export function localDayOf(stamp: string): string {
  const text = stamp.trim();
  if (/^\d{4}-\d{2}-\d{2}$/.test(text)) return text;
  const instant = dueDateInstant(text);
  return instant === null ? '' : businessDate(new Date(instant));
}

// A cheque or a bill is collected once the bank has cleared it; a payment by another method (only ever
// received from the cloud service) once it is settled.
const COLLECTED = `(p.method IN ('CHECK', 'TRAITE') AND p.deposit_status = 'ENCAISSE')
                   OR (p.method NOT IN ('CHECK', 'TRAITE') AND p.status = 'COMPLETED')`;

async function loadDocuments(
  workspaceId: string,
  clientId: string,
  to: string,
): Promise<StatementDocument[]> {
  const rows = await select<Row>(
    `SELECT id, invoice_number, document_type, substr(issue_date, 1, 10) AS issue_date,
            substr(COALESCE(due_date, ''), 1, 10) AS due_date, status, subtotal, tax_amount, total,
            original_invoice_id, paid_date, updated_at, deleted_at IS NOT NULL AS deleted
       FROM invoices
      WHERE workspace_id = $1 AND client_id = $2 AND document_type IN ('FACTURE', 'AVOIR')
        AND substr(issue_date, 1, 10) <= $3`,
    [workspaceId, clientId, to],
  );
  return rows.map((row) => {
    const status = textColumn(row.status);
    // The day it was marked paid: the paid date the cloud service keeps, else the last change of the row,
    // which the status change was unless the invoice was edited since.
    const paidOn =
      status === 'PAID' ? localDayOf(textColumn(row.paid_date) || textColumn(row.updated_at)) : '';
    return {
      id: textColumn(row.id),
      number: textColumn(row.invoice_number),
      type: textColumn(row.document_type) === 'AVOIR' ? 'AVOIR' : 'FACTURE',
      issueDate: textColumn(row.issue_date),
      dueDate: textColumn(row.due_date),
      status,
      subtotal: toCentimes(numberColumn(row.subtotal)),
      tax: toCentimes(numberColumn(row.tax_amount)),
      total: toCentimes(numberColumn(row.total)),
      originalInvoiceId: textColumn(row.original_invoice_id),
      paidOn,
      deleted: numberColumn(row.deleted) === 1,
    };
  });
}

async function loadCollected(workspaceId: string, clientId: string): Promise<StatementPayment[]> {
  // Every collected payment, whenever collected: an invoice marked paid is settled by what its payments
  // do not cover, all of them counted. The local day of each is only known here, so the period is applied
  // by the statement's rules.
  const rows = await select<Row>(
    `SELECT p.id, p.invoice_id, i.invoice_number, p.method, p.cheque_number, p.bank_name, p.amount,
            COALESCE(NULLIF(p.processed_at, ''), p.updated_at) AS collected_at
       FROM payments p LEFT JOIN invoices i ON i.id = p.invoice_id
      WHERE p.workspace_id = $1 AND p.client_id = $2 AND p.deleted_at IS NULL AND (${COLLECTED})`,
    [workspaceId, clientId],
  );
  return rows.map((row) => ({
    id: textColumn(row.id),
    invoiceId: textColumn(row.invoice_id),
    invoiceNumber: textColumn(row.invoice_number),
    method: textColumn(row.method),
    reference: textColumn(row.cheque_number),
    bank: textColumn(row.bank_name),
    collectedOn: localDayOf(textColumn(row.collected_at)),
    amount: toCentimes(numberColumn(row.amount)),
  }));
}

/** The statement of client `clientId` in workspace `workspaceId` over `period`, aged at `today` at the latest. */
export async function loadStatement(
  workspaceId: string,
  clientId: string,
  period: Period,
  today: string = businessDate(),
): Promise<Statement> {
  const [documents, payments] = await Promise.all([
    loadDocuments(workspaceId, clientId, period.to),
    loadCollected(workspaceId, clientId),
  ]);
  return buildStatement(documents, payments, period, today);
}
