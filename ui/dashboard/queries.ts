// What the dashboard reads. The counters, the recent documents and the histories look at every row of the
// file (every workspace, every document type, deleted rows included where the counters and the recent
// list are concerned); the calendar reads the current workspace's cheques and bills through the
// portfolio's own statements: their counts and sums per due date and place, and their first rows with only
// the columns it shows (the rest of the rows follow once the dashboard is drawn). The loads are
// independent statements started together, so the slowest alone sets the time.

import { numberColumn, textColumn } from '../data/columns';
import { select } from '../data/sql';
import { type CalendarPayment, type DueGroup, loadCalendarPayments, loadDueGroups } from '../payments/model';
import { ALERT_HORIZON_DAYS, type StockAlert, stockAlerts, VELOCITY_WINDOW_DAYS } from './stockVelocity';

export interface Counters {
  invoices: number;
  clients: number;
  products: number;
  payments: number;
}

/** Rows created per calendar day, for the first days that have any, oldest first. */
export interface Histories {
  invoices: number[];
  clients: number[];
  products: number[];
  payments: number[];
}

export interface RecentDocument {
  invoiceNumber: string;
  total: number;
  status: string;
  documentType: string;
  /** '' when the document has no client row. */
  clientName: string;
}

/** What the maturity calendar shows of the current workspace's cheques and bills. */
export interface CalendarData {
  /** All of them, counted and summed per due date and place: the bucket figures. */
  groups: DueGroup[];
  /** Their rows in the portfolio's order: the first `CALENDAR_FIRST_ROWS`, or all once `complete`. */
  payments: CalendarPayment[];
  complete: boolean;
}

export interface DashboardData {
  counters: Counters;
  histories: Histories;
  recent: RecentDocument[];
  calendar: CalendarData;
}

/** The calendar's rows read for the first look: what its table shows, and a scroll's worth more. */
export const CALENDAR_FIRST_ROWS = 50;

/** A curve shows at most this many days. */
export const HISTORY_DAYS = 7;
export const RECENT_DOCUMENTS = 5;

type Row = Record<string, unknown>;

export async function loadCounters(): Promise<Counters> {
  const [row] = await select<Row>(
    `SELECT (SELECT COUNT(*) FROM invoices) AS invoices, (SELECT COUNT(*) FROM clients) AS clients,
            (SELECT COUNT(*) FROM products) AS products, (SELECT COUNT(*) FROM payments) AS payments`,
  );
  return {
    invoices: numberColumn(row?.invoices),
    clients: numberColumn(row?.clients),
    products: numberColumn(row?.products),
    payments: numberColumn(row?.payments),
  };
}

// Table names and conditions are fixed texts of this module, never input.
const HISTORY_SOURCES: Record<Exclude<keyof Histories, 'invoices'>, string> = {
  clients: 'clients WHERE deleted_at IS NULL',
  products: 'products WHERE deleted_at IS NULL',
  payments: 'payments WHERE deleted_at IS NULL',
};

async function loadHistory(source: string): Promise<number[]> {
  // Both time-stamp forms (YYYY-MM-DD HH:MM:SS and the ISO form) begin with the same day.
  const rows = await select<Row>(
    `SELECT strftime('%Y-%m-%d', created_at) AS day, COUNT(*) AS count
       FROM ${source} AND created_at IS NOT NULL
      GROUP BY day ORDER BY day ASC LIMIT ${HISTORY_DAYS}`,
  );
  return rows.filter((row) => textColumn(row.day) !== '').map((row) => numberColumn(row.count));
}

// Live invoices, as the documents' list index holds them in order of their time stamps.
const LIVE_INVOICES = `document_type = 'FACTURE' AND deleted_at IS NULL`;

/**
 * The invoices' curve, read from the list index without grouping tens of thousands of invoices: from the
 * first day that has any, each next day is the one of the first stamp past the day before, and each day's
 * count a range of the index. Both stamp forms sort by their day first, since they begin with it.
 */
async function loadInvoiceHistory(): Promise<number[]> {
  const rows = await select<Row>(
    `WITH RECURSIVE days(day) AS (
       SELECT (SELECT substr(created_at, 1, 10) FROM invoices
                WHERE ${LIVE_INVOICES} AND created_at IS NOT NULL ORDER BY created_at LIMIT 1)
       UNION ALL
       SELECT (SELECT substr(created_at, 1, 10) FROM invoices
                WHERE ${LIVE_INVOICES} AND created_at >= date(day, '+1 day') ORDER BY created_at LIMIT 1)
         FROM days WHERE day IS NOT NULL LIMIT ${HISTORY_DAYS})
     SELECT (SELECT COUNT(*) FROM invoices
              WHERE ${LIVE_INVOICES} AND created_at >= day AND created_at < date(day, '+1 day')) AS count
       FROM days WHERE day IS NOT NULL`,
  );
  return rows.map((row) => numberColumn(row.count));
}

export async function loadHistories(): Promise<Histories> {
  const [invoices, clients, products, payments] = await Promise.all([
    loadInvoiceHistory(),
    loadHistory(HISTORY_SOURCES.clients),
    loadHistory(HISTORY_SOURCES.products),
    loadHistory(HISTORY_SOURCES.payments),
  ]);
  return { invoices, clients, products, payments };
}

export async function loadRecentDocuments(): Promise<RecentDocument[]> {
  const rows = await select<Row>(
    `SELECT i.invoice_number, i.total, i.status, i.document_type, c.name AS client_name
       FROM invoices i LEFT JOIN clients c ON c.id = i.client_id
      ORDER BY i.created_at DESC
      LIMIT ${RECENT_DOCUMENTS}`,
  );
  return rows.map((row) => ({
    invoiceNumber: textColumn(row.invoice_number),
    total: numberColumn(row.total),
    status: textColumn(row.status),
    documentType: textColumn(row.document_type),
    clientName: textColumn(row.client_name),
  }));
}

/**
 * Everything the dashboard shows but the stock alerts and the calendar's rows past its first ones
 * (`withAllCalendarRows` reads those); fails as a whole when one load fails.
 */
export async function loadDashboardData(workspaceId: string): Promise<DashboardData> {
  const [counters, histories, recent, groups, payments] = await Promise.all([
    loadCounters(),
    loadHistories(),
    loadRecentDocuments(),
    loadDueGroups(workspaceId),
    loadCalendarPayments(workspaceId, CALENDAR_FIRST_ROWS),
  ]);
  // A short first page holds every row there is.
  const complete = payments.length < CALENDAR_FIRST_ROWS;
  return { counters, histories, recent, calendar: { groups, payments, complete } };
}

/** `data` with every row of the calendar. */
export async function withAllCalendarRows(data: DashboardData, workspaceId: string): Promise<DashboardData> {
  if (data.calendar.complete) return data;
  const payments = await loadCalendarPayments(workspaceId);
  return { ...data, calendar: { ...data.calendar, payments, complete: true } };
}

/**
 * The products running out: the last 30 days of lines of every live document against the stock of the
 * active catalogue, in catalogue order before sorting. Lines an edit retired and lines of deleted documents
 * are no sales: counting them would multiply a document's quantities by the number of times it was saved.
 * The database hands over only the products that may be listed (a margin of a day over the horizon, so
 * rounding never hides one), not the whole catalogue; `stockAlerts` makes the call on each.
 */
export async function loadStockAlerts(): Promise<StockAlert[]> {
  const candidates = await select<Row>(
    `WITH sold AS (
       SELECT li.sku, SUM(li.quantity) AS total_qty
         FROM line_items li JOIN invoices i ON i.id = li.invoice_id
        WHERE li.created_at >= date('now', $1) AND li.deleted_at IS NULL AND i.deleted_at IS NULL
          AND li.sku IS NOT NULL AND li.sku <> ''
        GROUP BY li.sku)
     SELECT p.sku, p.designation, p.stock, s.total_qty
       FROM products p LEFT JOIN sold s ON s.sku = p.sku
      WHERE p.deleted_at IS NULL AND p.is_active = 1
        AND CASE WHEN s.total_qty > 0 THEN COALESCE(p.stock, 0) * $2 < $3 * s.total_qty
                 ELSE COALESCE(p.stock, 0) <= 0 END
      ORDER BY p.rowid`,
    [`-${VELOCITY_WINDOW_DAYS} days`, VELOCITY_WINDOW_DAYS, ALERT_HORIZON_DAYS + 1],
  );
  return stockAlerts(
    candidates.map((row) => ({
      sku: textColumn(row.sku),
      designation: textColumn(row.designation),
      stock: numberColumn(row.stock),
    })),
    candidates
      .filter((row) => row.total_qty !== null)
      .map((row) => ({ sku: textColumn(row.sku), totalQty: numberColumn(row.total_qty) })),
  );
}
