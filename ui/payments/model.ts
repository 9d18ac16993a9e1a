// The cheques and bills of exchange of the portfolio: where each stands in its collection (held, handed
// to the bank, collected, returned unpaid), which moves each place allows, when one is overdue, the totals
// by place, and the reads and writes behind them. The portfolio screen and the dashboard's maturity
// calendar both work through these functions, so a cheque moves by the same rules wherever it is shown.

import { foldForSearch } from '../data/like';
import { textColumn, numberColumn } from '../data/columns';
import { select, type TransactionStatement } from '../data/sql';
import { updateTracked } from '../data/tracked';
import type { Language } from '../data/settings';
import { type Centimes, centimesOf, toCentimes } from '../common/money';

// ---------------------------------------------------------------------------------------------------
// Places in the collection cycle

export type DepositStatus = 'PORTEFEUILLE' | 'REMIS_ENCAISSEMENT' | 'ENCAISSE' | 'IMPAYE';

/** The four places, in the order the totals and the status filter show them. */
export const DEPOSIT_STATUSES: readonly DepositStatus[] = [
  'PORTEFEUILLE',
  'REMIS_ENCAISSEMENT',
  'ENCAISSE',
  'IMPAYE',
];

/** The two kinds of instrument the portfolio follows; payments by any other method stay out of it. */
export type InstrumentMethod = 'CHECK' | 'TRAITE';
export const INSTRUMENT_METHODS: readonly InstrumentMethod[] = ['CHECK', 'TRAITE'];

/**
 * A stored place: one of the four, or a value another version wrote, which is kept and shown as it
 * stands and allows no move.
 */
export type StoredDepositStatus = DepositStatus | (string & Record<never, never>);

export function isDepositStatus(value: string): value is DepositStatus {
  return (DEPOSIT_STATUSES as readonly string[]).includes(value);
}

/**
 * The place of a stored `deposit_status`: an instrument nobody has moved yet (NULL, or the empty text)
 * is held in the portfolio. A value this version does not know is kept as it stands.
 */
export function depositStatusOf(stored: string | null | undefined): StoredDepositStatus {
  return stored === null || stored === undefined || stored === '' ? 'PORTEFEUILLE' : stored;
}

// ---------------------------------------------------------------------------------------------------
// Moves

export interface DepositTransition {
  /** Names the move in the menus (`data-action`). */
  id: 'submit' | 'collect' | 'declare-unpaid' | 'return-to-portfolio';
  to: DepositStatus;
  label: Record<Language, string>;
  /** The wording of the dashboard's maturity calendar, where it differs. */
  calendarLabel?: Record<Language, string>;
}

const SUBMIT: DepositTransition = {
  id: 'submit',
  to: 'REMIS_ENCAISSEMENT',
  label: { fr: "Remettre à l'encaissement", en: 'Submit for collection' },
  calendarLabel: { fr: "Remettre à l'encaissement", en: 'Submit for Collection' },
};
const COLLECT: DepositTransition = {
  id: 'collect',
  to: 'ENCAISSE',
  label: { fr: "Confirmer l'Encaissement", en: 'Confirm Collection' },
};
const DECLARE_UNPAID: DepositTransition = {
  id: 'declare-unpaid',
  to: 'IMPAYE',
  label: { fr: 'Déclarer comme Impayé', en: 'Declare as Unpaid' },
};
const RETURN_TO_PORTFOLIO: DepositTransition = {
  id: 'return-to-portfolio',
  to: 'PORTEFEUILLE',
  label: { fr: 'Remettre en Portefeuille', en: 'Return to Portfolio' },
};

/**
 * The moves each place allows, in menu order. Collected is final; an unpaid instrument comes back to the
 * portfolio, from where it may be submitted again.
 */
export const DEPOSIT_TRANSITIONS: Readonly<Record<DepositStatus, readonly DepositTransition[]>> = {
  PORTEFEUILLE: [SUBMIT, COLLECT, DECLARE_UNPAID],
  REMIS_ENCAISSEMENT: [COLLECT, DECLARE_UNPAID],
  ENCAISSE: [],
  IMPAYE: [RETURN_TO_PORTFOLIO],
};

/** The moves open to an instrument whose stored status is `stored` (none for an unknown status). */
export function transitionsFrom(stored: string | null | undefined): readonly DepositTransition[] {
  const status = depositStatusOf(stored);
  return isDepositStatus(status) ? DEPOSIT_TRANSITIONS[status] : [];
}

// ---------------------------------------------------------------------------------------------------
// Due dates

const PLAIN_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;
const DATE_AND_TIME = /^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?)(Z|[+-]\d{2}:?\d{2})?$/;

/** Whether `text` is a calendar date that exists, written YYYY-MM-DD ("2027-02-30" is not one). */
export function isRealDate(text: string): boolean {
  const match = PLAIN_DATE.exec(text);
  if (match === null) return false;
  const [year, month, day] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const date = new Date(Date.UTC(year, month - 1, day));
  return date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
}

/**
 * The moment a stored due date stands for, in milliseconds since 1970, or null when there is none or it
 * cannot be read. A plain date is midnight UTC of that day; a date with a time and no zone is read as
 * UTC, like every time stamp of the database.
 */
export function dueDateInstant(dueDate: string | null | undefined): number | null {
  const text = (dueDate ?? '').trim();
  if (text === '') return null;
  if (PLAIN_DATE.test(text)) return isRealDate(text) ? Date.parse(`${text}T00:00:00Z`) : null;
  const match = DATE_AND_TIME.exec(text);
  if (match === null) return null;
  const zone = match[3] ?? 'Z';
  const instant = Date.parse(`${match[1]}T${match[2]}${zone}`);
  return Number.isNaN(instant) ? null : instant;
}

/**
 * Overdue: the instrument has a due date, that moment has passed, and it has not been collected. An
 * unpaid instrument past its date is overdue too.
 */
export function isOverdue(
  payment: { dueDate: string | null | undefined; depositStatus: string | null | undefined },
  now: Date = new Date(),
): boolean {
  const due = dueDateInstant(payment.dueDate);
  return due !== null && due < now.getTime() && depositStatusOf(payment.depositStatus) !== 'ENCAISSE';
}

// ---------------------------------------------------------------------------------------------------
// Payments as the portfolio and the calendar read them

export interface PortfolioPayment {
  id: string;
  invoiceId: string;
  clientId: string;
  amount: number;
  currency: string;
  /** "CHECK" or "TRAITE". */
  method: string;
  /** The settlement state ("PENDING", "COMPLETED"); the portfolio never changes it. */
  status: string;
  chequeNumber: string;
  bankName: string;
  drawerName: string;
  /** As stored; '' when none. */
  dueDate: string;
  /** The place in the collection cycle, NULL already read as "PORTEFEUILLE". */
  depositStatus: StoredDepositStatus;
  createdAt: string;
  /** The paid invoice's number, '' when the invoice is missing. */
  invoiceNumber: string;
  clientName: string;
  clientEmail: string;
}

type Row = Record<string, unknown>;

function toPayment(row: Row): PortfolioPayment {
  return {
    id: textColumn(row.id),
    invoiceId: textColumn(row.invoice_id),
    clientId: textColumn(row.client_id),
    amount: numberColumn(row.amount),
    currency: textColumn(row.currency),
    method: textColumn(row.method),
    status: textColumn(row.status),
    chequeNumber: textColumn(row.cheque_number),
    bankName: textColumn(row.bank_name),
    drawerName: textColumn(row.drawer_name),
    dueDate: textColumn(row.due_date),
    depositStatus: depositStatusOf(textColumn(row.deposit_status)),
    createdAt: textColumn(row.created_at),
    invoiceNumber: textColumn(row.invoice_number),
    clientName: textColumn(row.client_name),
    clientEmail: textColumn(row.client_email),
  };
}

// The undeleted cheques and bills of the workspace bound as $1, as `payments p`.
const OF_WORKSPACE = `p.workspace_id = $1 AND p.deleted_at IS NULL AND p.method IN ('CHECK', 'TRAITE')`;

// The same with their invoice's number and client's name, soonest due first.
const CHEQUES_AND_BILLS = `FROM payments p
       LEFT JOIN invoices i ON i.id = p.invoice_id
       LEFT JOIN clients c ON c.id = p.client_id
      WHERE ${OF_WORKSPACE}
      ORDER BY p.due_date ASC, p.created_at DESC`;

/**
 * The cheques and bills of `workspaceId` that are not deleted, soonest due first (those without a date
 * before all others), then newest first. A payment whose invoice or client is gone is still listed. An
 * invoice soft-deleted since keeps its number here until synchronisation removes it with its payments.
 */
export async function loadPortfolioPayments(workspaceId: string): Promise<PortfolioPayment[]> {
  // Only the columns a payment is read from: the reply's size is most of what the load costs.
  const rows = await select<Row>(
    `SELECT p.id, p.invoice_id, p.client_id, p.amount, p.currency, p.method, p.status, p.cheque_number,
            p.bank_name, p.drawer_name, p.due_date, p.deposit_status, p.created_at,
            i.invoice_number, c.name AS client_name, c.email AS client_email
       ${CHEQUES_AND_BILLS}`,
    [workspaceId],
  );
  return rows.map(toPayment);
}

/** What the dashboard's calendar reads of a cheque or bill. */
export type CalendarPayment = Pick<
  PortfolioPayment,
  | 'id'
  | 'amount'
  | 'method'
  | 'chequeNumber'
  | 'bankName'
  | 'drawerName'
  | 'dueDate'
  | 'depositStatus'
  | 'invoiceNumber'
  | 'clientName'
>;

/**
 * The same cheques and bills in the same order as `loadPortfolioPayments`, with only what the calendar
 * reads; the first `limit` of them when given, for a first look at a file that holds thousands.
 */
export async function loadCalendarPayments(workspaceId: string, limit?: number): Promise<CalendarPayment[]> {
  const rows = await select<Row>(
    `SELECT p.id, p.amount, p.method, p.cheque_number, p.bank_name, p.drawer_name, p.due_date, p.deposit_status,
            i.invoice_number, c.name AS client_name
       ${CHEQUES_AND_BILLS}${limit === undefined ? '' : ' LIMIT $2'}`,
    limit === undefined ? [workspaceId] : [workspaceId, limit],
  );
  return rows.map((row) => ({
    id: textColumn(row.id),
    amount: numberColumn(row.amount),
    method: textColumn(row.method),
    chequeNumber: textColumn(row.cheque_number),
    bankName: textColumn(row.bank_name),
    drawerName: textColumn(row.drawer_name),
    dueDate: textColumn(row.due_date),
    depositStatus: depositStatusOf(textColumn(row.deposit_status)),
    invoiceNumber: textColumn(row.invoice_number),
    clientName: textColumn(row.client_name),
  }));
}

/** The cheques and bills that share a stored due date and collection place: how many, for how much. */
export interface DueGroup {
  /** As stored; '' when none. */
  dueDate: string;
  depositStatus: StoredDepositStatus;
  count: number;
  total: Centimes;
}

/**
 * The same cheques and bills as `loadCalendarPayments`, counted and summed per stored due date and place
 * by the database: a file holds thousands of instruments on a few hundred dates, and figures over all of
 * them need no row of them. Two groups may share a date and a place (a place stored empty and one never
 * set both read as held).
 */
export async function loadDueGroups(workspaceId: string): Promise<DueGroup[]> {
  const rows = await select<Row>(
    `SELECT p.due_date, p.deposit_status, COUNT(*) AS count, SUM(${centimesOf('p.amount')}) AS total
       FROM payments p
      WHERE ${OF_WORKSPACE}
      GROUP BY p.due_date, p.deposit_status`,
    [workspaceId],
  );
  return rows.map((row) => ({
    dueDate: textColumn(row.due_date),
    depositStatus: depositStatusOf(textColumn(row.deposit_status)),
    count: numberColumn(row.count),
    total: numberColumn(row.total),
  }));
}

/**
 * Moves payment `paymentId` to `status`, marked for synchronisation. The menus offer only the allowed
 * moves, so the current status is not checked again. Rejects with the database's text, or when the
 * payment is no longer there (synchronisation removed its invoice meanwhile).
 */
export async function setDepositStatus(paymentId: string, status: DepositStatus): Promise<void> {
  const { rowsAffected } = await updateTracked('payments', paymentId, { deposit_status: status });
  if (rowsAffected === 0) throw new Error('This payment no longer exists.');
}

// ---------------------------------------------------------------------------------------------------
// An invoice's instruments and its total

// Only an instrument nothing has been agreed on yet may follow its invoice's total: the invoice's one cheque
// or bill, still held in the portfolio, with no number, bank, drawer or due date entered. A partial
// amount, a second instrument or one already handed to the bank is what the client actually signed, and
// an edit of the invoice must not rewrite it.
const INSTRUMENT_OF_INVOICE = `invoice_id = $2 AND method IN ('CHECK', 'TRAITE') AND deleted_at IS NULL`;
const FOLLOWS_TOTAL = `COALESCE(deposit_status, '') IN ('', 'PORTEFEUILLE')
    AND trim(COALESCE(cheque_number, '')) = '' AND trim(COALESCE(bank_name, '')) = ''
    AND trim(COALESCE(drawer_name, '')) = '' AND trim(COALESCE(due_date, '')) = ''
    AND (SELECT COUNT(*) FROM payments WHERE ${INSTRUMENT_OF_INVOICE}) = 1`;

/** The statement that gives invoice `invoiceId`'s instrument the new `total` (MAD) when it follows it. */
export function followingInstrumentStatement(invoiceId: string, total: number): TransactionStatement {
  return {
    query: `UPDATE payments SET amount = $1, is_dirty = 1, updated_at = datetime('now')
             WHERE ${INSTRUMENT_OF_INVOICE} AND amount IS NOT $1 AND ${FOLLOWS_TOTAL}`,
    values: [total, invoiceId],
  };
}

/** The cheques and bills of an invoice, as its edit form weighs them against the new total. */
export interface InvoiceInstruments {
  /** Their summed amounts; 0 when there are none. */
  sum: Centimes;
  count: number;
  /** The one instrument follows the total on save, so it never disagrees with it. */
  followsTotal: boolean;
}

export async function loadInvoiceInstruments(invoiceId: string): Promise<InvoiceInstruments> {
  // The invoice is the one value here; $2 names it, as in the update.
  const rows = await select<Row>(
    `SELECT amount, (${FOLLOWS_TOTAL}) AS follows FROM payments WHERE ${INSTRUMENT_OF_INVOICE}`,
    [invoiceId],
  );
  return {
    sum: rows.reduce((sum, row) => sum + toCentimes(numberColumn(row.amount)), 0),
    count: rows.length,
    followsTotal: rows.length === 1 && numberColumn(rows[0]?.follows) === 1,
  };
}

/** Whether the form must say that the instruments no longer add up to the invoice's `total`. */
export function instrumentsDisagree(instruments: InvoiceInstruments | null, total: Centimes): boolean {
  return (
    instruments !== null && instruments.count > 0 && !instruments.followsTotal && instruments.sum !== total
  );
}

// ---------------------------------------------------------------------------------------------------
// Totals and the rows a view shows

export type PortfolioTotals = Record<DepositStatus, Centimes>;

/**
 * The amount held in each place, over every payment given (both kinds, whatever a view filters), in
 * centimes. A payment in a place this version does not know counts in none.
 */
export function portfolioTotals(payments: readonly PortfolioPayment[]): PortfolioTotals {
  const totals: PortfolioTotals = { PORTEFEUILLE: 0, REMIS_ENCAISSEMENT: 0, ENCAISSE: 0, IMPAYE: 0 };
  for (const payment of payments) {
    const status = depositStatusOf(payment.depositStatus);
    if (isDepositStatus(status)) totals[status] += toCentimes(payment.amount);
  }
  return totals;
}

export interface PortfolioView {
  method: InstrumentMethod;
  /** Matched, ignoring case and accents, in the number, bank, drawer, client name and invoice number. */
  search: string;
  /** A place, or "ALL". */
  status: DepositStatus | 'ALL';
}

/** Whether `payment` contains `search` (already folded and not blank) in one of its texts. */
export function matchesSearch(
  payment: Pick<
    PortfolioPayment,
    'chequeNumber' | 'bankName' | 'drawerName' | 'clientName' | 'invoiceNumber'
  >,
  search: string,
): boolean {
  return [
    payment.chequeNumber,
    payment.bankName,
    payment.drawerName,
    payment.clientName,
    payment.invoiceNumber,
  ].some((text) => foldForSearch(text).includes(search));
}

/** The payments a view shows, in load order: its kind, its search and its status filter. */
export function visiblePayments(
  payments: readonly PortfolioPayment[],
  view: PortfolioView,
): PortfolioPayment[] {
  const search = foldForSearch(view.search.trim());
  return payments.filter(
    (payment) =>
      payment.method === view.method &&
      (search === '' || matchesSearch(payment, search)) &&
      (view.status === 'ALL' || depositStatusOf(payment.depositStatus) === view.status),
  );
}

// ---------------------------------------------------------------------------------------------------
// Details entered at the desk

/** What the desk may record about an instrument received by hand. */
export interface InstrumentDetails {
  chequeNumber: string;
  bankName: string;
  drawerName: string;
  /** YYYY-MM-DD, or '' for none. */
  dueDate: string;
}

/** The longest text each detail accepts. */
export const DETAIL_LIMITS = { chequeNumber: 40, bankName: 80, drawerName: 120 } as const;

export type DetailsProblem =
  | { field: 'dueDate'; reason: 'notADate' }
  | { field: keyof typeof DETAIL_LIMITS; reason: 'tooLong'; limit: number };

/** The details as they are stored: texts trimmed, an empty text as no value. */
export function cleanDetails(details: InstrumentDetails): InstrumentDetails {
  return {
    chequeNumber: details.chequeNumber.trim(),
    bankName: details.bankName.trim(),
    drawerName: details.drawerName.trim(),
    dueDate: details.dueDate.trim(),
  };
}

/** Why `details` (cleaned) cannot be stored, or null when they can. */
export function detailsProblem(details: InstrumentDetails): DetailsProblem | null {
  const clean = cleanDetails(details);
  for (const field of Object.keys(DETAIL_LIMITS) as (keyof typeof DETAIL_LIMITS)[]) {
    const limit = DETAIL_LIMITS[field];
    if ([...clean[field]].length > limit) return { field, reason: 'tooLong', limit };
  }
  if (clean.dueDate !== '' && !isRealDate(clean.dueDate)) return { field: 'dueDate', reason: 'notADate' };
  return null;
}

/**
 * Records the number, bank, drawer and due date of payment `paymentId`, marked for synchronisation.
 * Refuses details that `detailsProblem` refuses; rejects with the database's text on failure.
 */
export async function saveInstrumentDetails(paymentId: string, details: InstrumentDetails): Promise<void> {
  const problem = detailsProblem(details);
  if (problem !== null) throw new Error(`Invalid ${problem.field}`);
  const clean = cleanDetails(details);
  const orNull = (text: string) => (text === '' ? null : text);
  const { rowsAffected } = await updateTracked('payments', paymentId, {
    cheque_number: orNull(clean.chequeNumber),
    bank_name: orNull(clean.bankName),
    drawer_name: orNull(clean.drawerName),
    due_date: orNull(clean.dueDate),
  });
  if (rowsAffected === 0) throw new Error('This payment no longer exists.');
}
