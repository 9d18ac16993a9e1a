// The rules every commercial document follows, whatever its kind: the line record and the ways a line is
// filled, the totals, the statements of a save, a deletion and a derivation, the number that comes after
// the highest one, the status cycle of invoices and the price-anomaly rule. Plain functions over records;
// `queries.ts` reads what they need and runs what they build, each write as one transaction.

import { numberColumn, optionalNumberColumn, textColumn } from '../data/columns';
import type { Ids } from '../data/ids';
import type { TransactionStatement } from '../data/sql';
import { businessDate, businessDateIn14Days } from '../data/time';
import { type Columns, insertStatement, softDeleteStatement, updateStatement } from '../data/tracked';
import {
  type Centimes,
  documentTotals,
  fromCentimes,
  lineAmount,
  roundHalfAwayFromZero,
  toCentimes,
  type Totals,
} from '../common/money';
import { DEFAULT_UNIT } from '../common/units';
import { followingInstrumentStatement } from '../payments/model';
import {
  type ConversionId,
  DOCUMENT_KINDS,
  type DocumentStatus,
  type DocumentTypeCode,
  type StoredStatus,
} from './kinds';

/** The VAT rate a line takes when its product has none (a rate of 0 is a rate). */
export const DEFAULT_VAT_RATE = 0.2;

/** One line of a document form. */
export interface DocumentLine {
  /** The catalogue product, '' while none is chosen. */
  productId: string;
  description: string;
  /** A whole number of units. */
  quantity: number;
  /** MAD before tax; '' while the user has cleared the field (it counts as 0). */
  unitPrice: number | '';
  sku: string;
  unit: string;
  /** A fraction: 0.2 for 20 %. */
  vatRate: number;
}

/** A product of the catalogue as the pickers and the scanner see it. */
export interface CatalogueProduct {
  id: string;
  sku: string;
  designation: string;
  basePriceHt: number;
  /** A fraction; null when the row carries none. */
  vatRate: number | null;
  unit: string | null;
}

export function blankLine(): DocumentLine {
  return {
    productId: '',
    description: '',
    quantity: 1,
    unitPrice: 0,
    sku: '',
    unit: DEFAULT_UNIT,
    vatRate: 0.2,
  };
}

/** Line `line` once `product` is picked for it: the product's values, the line's quantity. */
export function lineFromProduct(line: DocumentLine, product: CatalogueProduct): DocumentLine {
  return {
    productId: product.id,
    description: product.designation,
    quantity: line.quantity,
    unitPrice: product.basePriceHt,
    sku: product.sku,
    unit: product.unit || DEFAULT_UNIT,
    vatRate: product.vatRate ?? DEFAULT_VAT_RATE,
  };
}

/**
 * The lines after a scan of `product`: it fills the form's only line while that line has no product,
 * else adds one to the first line of the same product, else comes as a new line of one unit.
 */
export function mergeScan(lines: readonly DocumentLine[], product: CatalogueProduct): DocumentLine[] {
  const scanned = lineFromProduct({ ...blankLine(), quantity: 1 }, product);
  if (lines.length === 1 && lines[0]?.productId === '') return [scanned];
  const same = lines.findIndex((line) => line.productId === product.id);
  if (same >= 0) {
    return lines.map((line, index) => (index === same ? { ...line, quantity: line.quantity + 1 } : line));
  }
  return [...lines, scanned];
}

/** The totals of the lines, in centimes. */
export function linesTotals(
  lines: readonly Pick<DocumentLine, 'quantity' | 'unitPrice' | 'vatRate'>[],
): Totals {
  return documentTotals(lines);
}

/** Centimes as the value a REAL column stores. */
const stored = fromCentimes;

// ---------------------------------------------------------------------------------------------------
// Numbers

/** The highest counter a number may carry to count: longer runs of digits are someone's own numbering. */
export const MAX_COUNTER_DIGITS = 9;

/** The number after `highest` (the largest counter of that prefix, or null for none): at least 4 digits. */
export function numberAfter(prefix: string, highest: number | null): string {
  return `${prefix}${String((highest ?? 0) + 1).padStart(4, '0')}`;
}

// ---------------------------------------------------------------------------------------------------
// Save

/** What a form hands to the save. */
export interface DocumentDraft {
  type: DocumentTypeCode;
  number: string;
  clientId: string;
  issueDate: string;
  dueDate: string;
  notes: string;
  lines: readonly DocumentLine[];
  /** The kind's own header columns (driver, representative and commission of an invoice). */
  extraColumns?: Columns;
}

export const NO_CLIENT_TEXT = 'Please select a client.';
export const LINE_WITHOUT_PRODUCT_TEXT = 'Please select products for all line items.';

/** The form's refusal of `draft`, or null when it may be saved. */
export function draftProblem(draft: Pick<DocumentDraft, 'clientId' | 'lines'>): string | null {
  if (draft.clientId === '') return NO_CLIENT_TEXT;
  if (draft.lines.some((line) => line.productId === '')) return LINE_WITHOUT_PRODUCT_TEXT;
  return null;
}

/** The header's amount columns for these totals. */
function amountColumns(totals: Totals): Columns {
  return { subtotal: stored(totals.subtotal), tax_amount: stored(totals.tax), total: stored(totals.total) };
}

function lineInserts(documentId: string, lines: readonly DocumentLine[], nextLineId: () => string) {
  return lines.map((line) =>
    insertStatement('line_items', {
      id: nextLineId(),
      invoice_id: documentId,
      description: line.description,
      quantity: line.quantity,
      unit_price: line.unitPrice === '' ? 0 : line.unitPrice,
      amount: stored(lineAmount(line)),
      sku: line.sku,
      unit: line.unit,
      vat_rate: line.vatRate,
    }),
  );
}

/**
 * The lines of a document leave by soft deletion, so that synchronisation tells the cloud service they
 * are gone; every read skips them.
 */
export function retireLinesStatement(documentId: string): TransactionStatement {
  return {
    query: `UPDATE line_items SET deleted_at = datetime('now'), is_dirty = 1
             WHERE invoice_id = $1 AND deleted_at IS NULL`,
    values: [documentId],
  };
}

export interface SavePlan {
  documentId: string;
  statements: TransactionStatement[];
}

/**
 * The statements of a save, to run as one transaction. A creation inserts the header (`owner` holds its
 * workspace and user) and the lines; an edit updates the header, gives the cheque and bill payments of
 * an invoice the new total, retires the old lines and inserts the new ones.
 */
export function saveStatements(
  draft: DocumentDraft,
  target: { editing: string } | { creating: string; owner: Columns },
  ids: Pick<Ids, 'lineItemIds'>,
): SavePlan {
  const totals = linesTotals(draft.lines);
  const common: Columns = {
    invoice_number: draft.number,
    client_id: draft.clientId,
    issue_date: draft.issueDate,
    due_date: draft.dueDate,
    ...amountColumns(totals),
    ...draft.extraColumns,
    notes: draft.notes,
  };
  const nextLineId = ids.lineItemIds();
  if ('editing' in target) {
    const documentId = target.editing;
    const statements = [updateStatement('invoices', documentId, common)];
    if (DOCUMENT_KINDS[draft.type].paymentsFollowTotal) {
      statements.push(followingInstrumentStatement(documentId, stored(totals.total)));
    }
    statements.push(retireLinesStatement(documentId), ...lineInserts(documentId, draft.lines, nextLineId));
    return { documentId, statements };
  }
  const documentId = target.creating;
  const { title, description } = DOCUMENT_KINDS[draft.type].creationTexts;
  const header = insertStatement(
    'invoices',
    {
      id: documentId,
      document_type: draft.type,
      title,
      description,
      currency: 'MAD',
      status: 'DRAFT',
      payment_status: 'PENDING',
      ...common,
    },
    target.owner,
  );
  return { documentId, statements: [header, ...lineInserts(documentId, draft.lines, nextLineId)] };
}

// ---------------------------------------------------------------------------------------------------
// Edit loading

/** A stored line as the edit form and the derivation read it. */
export interface StoredLine {
  description: string;
  quantity: number;
  unitPrice: number;
  amount: number;
  sku: string;
  unit: string;
  /** Null when the row carries none. */
  vatRate: number | null;
  notes: string;
}

export function toStoredLine(row: Record<string, unknown>): StoredLine {
  return {
    description: textColumn(row.description),
    quantity: numberColumn(row.quantity),
    unitPrice: numberColumn(row.unit_price),
    amount: numberColumn(row.amount),
    sku: textColumn(row.sku),
    unit: textColumn(row.unit),
    vatRate: optionalNumberColumn(row.vat_rate),
    notes: textColumn(row.notes),
  };
}

/**
 * The form lines of stored lines: each finds its product by SKU (the first in `catalogue`'s order, which
 * is by designation) or stays without one; a document without lines gets a blank one.
 */
export function editLines(
  lines: readonly StoredLine[],
  catalogue: readonly CatalogueProduct[],
): DocumentLine[] {
  if (lines.length === 0) return [blankLine()];
  return lines.map((line) => ({
    productId: catalogue.find((product) => line.sku !== '' && product.sku === line.sku)?.id ?? '',
    description: line.description,
    quantity: line.quantity,
    unitPrice: line.unitPrice,
    sku: line.sku,
    unit: line.unit || DEFAULT_UNIT,
    vatRate: line.vatRate ?? DEFAULT_VAT_RATE,
  }));
}

// ---------------------------------------------------------------------------------------------------
// Deletion

/** The statements that delete a document: its header leaves (lines stay), its source may come back. */
export function deletionStatements(document: {
  id: string;
  type: DocumentTypeCode;
  convertedFromId: string | null;
}): TransactionStatement[] {
  const statements = [softDeleteStatement('invoices', document.id)];
  const rule = DOCUMENT_KINDS[document.type].sourceOnDelete;
  if (rule !== 'unchanged' && document.convertedFromId) {
    statements.push({
      query: `UPDATE invoices SET status = 'SENT', is_dirty = 1, updated_at = datetime('now')
               WHERE id = $1${rule === 'sentWhenConverted' ? " AND status = 'CONVERTED'" : ''}`,
      values: [document.convertedFromId],
    });
  }
  return statements;
}

// ---------------------------------------------------------------------------------------------------
// Status

type InvoiceStatus = Extract<DocumentStatus, 'DRAFT' | 'SENT' | 'PAID'>;

const INVOICE_CYCLE: Readonly<Record<InvoiceStatus, InvoiceStatus>> = {
  DRAFT: 'SENT',
  SENT: 'PAID',
  PAID: 'DRAFT',
};

/** The invoice's status after "Change Status": DRAFT → SENT → PAID → DRAFT; anything else → DRAFT. */
export function nextInvoiceStatus(status: StoredStatus): InvoiceStatus {
  return (INVOICE_CYCLE as Partial<Record<string, InvoiceStatus>>)[status] ?? 'DRAFT';
}

/** Whether a credit note may be derived from an invoice in `status`. */
export function creditNoteAllowed(status: StoredStatus): boolean {
  return status === 'SENT' || status === 'PAID';
}

// ---------------------------------------------------------------------------------------------------
// Derivation

export interface DerivationVariant {
  target: DocumentTypeCode;
  link: 'converted_from_id' | 'original_invoice_id';
  title: (sourceNumber: string) => string;
  description: (sourceNumber: string) => string;
  /** "negative": amounts become −|value| (credit notes); quantities always stay as they are. */
  sign: 'asStored' | 'negative';
  /** The status the source takes, or null to leave it. */
  sourceStatus: DocumentStatus | null;
  /** The new document comes with one pending cheque for its full total (a quote made an invoice). */
  pendingCheque?: boolean;
}

export const CREDIT_NOTE_FROM_INVOICE: DerivationVariant = {
  target: 'AVOIR',
  link: 'original_invoice_id',
  title: (number) => `Credit Note for Invoice ${number}`,
  description: (number) => `Credit note generated from Invoice ${number}`,
  sign: 'negative',
  sourceStatus: null,
};

/**
 * A quote becomes a delivery note or an invoice; an invoice starts with its pending cheque. The title
 * names the target in the interface's language of the moment (`targetWord`).
 */
export function quoteConversion(target: 'BON_LIVRAISON' | 'FACTURE', targetWord: string): DerivationVariant {
  return {
    target,
    link: 'converted_from_id',
    title: (number) => `${targetWord} converted from Quote ${number}`,
    description: (number) => `Converted from Quote ${number}`,
    sign: 'asStored',
    sourceStatus: 'CONVERTED',
    pendingCheque: target === 'FACTURE',
  };
}

export const DELIVERY_NOTE_TO_INVOICE: DerivationVariant = {
  target: 'FACTURE',
  link: 'converted_from_id',
  title: (number) => `Invoice converted from BL ${number}`,
  description: (number) => `Converted from BL ${number}`,
  sign: 'asStored',
  sourceStatus: 'CONVERTED',
};

export const PRO_FORMA_TO_INVOICE: DerivationVariant = {
  target: 'FACTURE',
  link: 'converted_from_id',
  title: (number) => `Invoice converted from Pro Forma ${number}`,
  description: (number) => `Converted from Pro Forma ${number}`,
  sign: 'asStored',
  sourceStatus: 'CONVERTED',
};

const CONVERSIONS: Readonly<Record<ConversionId, (targetWord: string) => DerivationVariant>> = {
  'quote-to-delivery-note': (word) => quoteConversion('BON_LIVRAISON', word),
  'quote-to-invoice': (word) => quoteConversion('FACTURE', word),
  'pro-forma-to-invoice': () => PRO_FORMA_TO_INVOICE,
  'delivery-note-to-invoice': () => DELIVERY_NOTE_TO_INVOICE,
};

/** The derivation of conversion `id`; `targetWord` names the target in the titles that name it. */
export function conversionVariant(id: ConversionId, targetWord = ''): DerivationVariant {
  return CONVERSIONS[id](targetWord);
}

/** Whether a document in `status` may still be converted or edited: not once it has been converted. */
export function stillOpen(status: StoredStatus): boolean {
  return status !== 'CONVERTED';
}

/** The header of a document to derive from. */
export interface DerivationSource {
  id: string;
  number: string;
  clientId: string;
  notes: string;
  subtotal: number;
  taxAmount: number;
  total: number;
}

/**
 * The statements that derive a document from `source` and its `lines`, to run as one transaction: the new
 * header (dated today, due in 14 days, the source's client, notes and amounts after the sign rule), a
 * copy of each line, the source's new status when the variant gives one, and the pending cheque for the
 * source's total when the variant asks for it (`made.paymentId` names it).
 */
export function derivationStatements(
  source: DerivationSource,
  lines: readonly StoredLine[],
  variant: DerivationVariant,
  number: string,
  made: { id: string; owner: Columns; now?: Date; paymentId?: string },
  ids: Pick<Ids, 'lineItemIds'>,
): TransactionStatement[] {
  const signed = (value: number) => (variant.sign === 'negative' ? -Math.abs(value) : value);
  const now = made.now ?? new Date();
  const header = insertStatement(
    'invoices',
    {
      id: made.id,
      client_id: source.clientId,
      document_type: variant.target,
      invoice_number: number,
      title: variant.title(source.number),
      description: variant.description(source.number),
      issue_date: businessDate(now),
      due_date: businessDateIn14Days(now),
      subtotal: signed(source.subtotal),
      tax_amount: signed(source.taxAmount),
      total: signed(source.total),
      currency: 'MAD',
      status: 'DRAFT',
      payment_status: 'PENDING',
      notes: source.notes,
      [variant.link]: source.id,
    },
    made.owner,
  );
  const nextLineId = ids.lineItemIds();
  const copies = lines.map((line) =>
    insertStatement('line_items', {
      id: nextLineId(),
      invoice_id: made.id,
      description: line.description,
      quantity: line.quantity,
      unit_price: signed(line.unitPrice),
      amount: signed(line.amount),
      sku: line.sku,
      unit: line.unit || DEFAULT_UNIT,
      vat_rate: line.vatRate ?? DEFAULT_VAT_RATE,
      notes: line.notes === '' ? null : line.notes,
    }),
  );
  const statements = [header, ...copies];
  if (variant.sourceStatus !== null) {
    statements.push(updateStatement('invoices', source.id, { status: variant.sourceStatus }));
  }
  if (variant.pendingCheque === true) {
    if (made.paymentId === undefined) throw new Error('A pending cheque needs a payment id.');
    // No number, bank, drawer, due date or deposit status yet: it enters the portfolio as held there.
    statements.push(
      insertStatement(
        'payments',
        {
          id: made.paymentId,
          invoice_id: made.id,
          client_id: source.clientId,
          amount: source.total,
          currency: 'MAD',
          method: 'CHECK',
          status: 'PENDING',
        },
        made.owner,
      ),
    );
  }
  return statements;
}

// ---------------------------------------------------------------------------------------------------
// Price anomaly

export interface PriceAnomaly {
  isAnomaly: boolean;
  type: 'none' | 'discount' | 'history';
  /** A whole percentage. */
  deviationPercent: number;
  /** MAD: the catalogue price, or the client's recent average to the centime. */
  referencePrice: number;
}

export const NO_ANOMALY: PriceAnomaly = {
  isAnomaly: false,
  type: 'none',
  deviationPercent: 0,
  referencePrice: 0,
};

const percentOf = (numerator: number, denominator: number) =>
  roundHalfAwayFromZero((numerator * 100) / denominator);

/**
 * Whether `price` stands out: more than 30 % under the catalogue price, else more than 20 % away from
 * the average of the client's recent prices for the product. Worked in centimes, so a price exactly at
 * a limit is never flagged by a rounding error.
 */
export function priceAnomaly(
  price: number,
  cataloguePrice: number,
  recentClientPrices: readonly (number | null)[],
): PriceAnomaly {
  const asked: Centimes = toCentimes(price);
  if (asked <= 0) return NO_ANOMALY;
  const reference: Centimes = toCentimes(cataloguePrice);
  // (p − price) / p > 0.3, as 10 · (p − price) > 3 · p
  if (reference > 0 && 10 * (reference - asked) > 3 * reference) {
    return {
      isAnomaly: true,
      type: 'discount',
      deviationPercent: percentOf(reference - asked, reference),
      referencePrice: fromCentimes(reference),
    };
  }
  if (recentClientPrices.length > 0) {
    const count = recentClientPrices.length;
    const sum = recentClientPrices.reduce<number>((total, value) => total + toCentimes(value), 0);
    // |price − w| / w > 0.2 with w = sum / count, as 5 · |count · price − sum| > sum
    const gap = Math.abs(count * asked - sum);
    if (sum > 0 && 5 * gap > sum) {
      return {
        isAnomaly: true,
        type: 'history',
        deviationPercent: percentOf(gap, sum),
        referencePrice: fromCentimes(roundHalfAwayFromZero(sum / count)),
      };
    }
  }
  return NO_ANOMALY;
}
