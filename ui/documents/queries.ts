// The commercial documents' SQL: the lists, the look-ups of the forms, and the writes the model plans.
// Every write of more than one statement is one transaction: a document is saved, derived or deleted
// whole or not at all. Reads skip soft-deleted headers and lines; the lists are not limited to the active
// workspace, the representatives are.

import { numberColumn, optionalNumberColumn, textColumn } from '../data/columns';
import { type Ids, ids as systemIds } from '../data/ids';
import { containsPattern, foldedContains, indexedIds, indexedRows, narrowingRun } from '../data/like';
import { select, transaction } from '../data/sql';
import { businessYear } from '../data/time';
import { ownerColumns, updateStatement } from '../data/tracked';
import { refusedSave, type SaveOutcome } from '../common/saveFailure';
import {
  type CatalogueProduct,
  deletionStatements,
  derivationStatements,
  type DerivationVariant,
  type DocumentDraft,
  draftProblem,
  MAX_COUNTER_DIGITS,
  NO_ANOMALY,
  numberAfter,
  type PriceAnomaly,
  priceAnomaly,
  saveStatements,
  type StoredLine,
  toStoredLine,
} from './model';
import {
  derivedDocumentId,
  type DocumentStatus,
  type DocumentTypeCode,
  newDocumentId,
  numberPrefix,
  type StoredStatus,
} from './kinds';
import { SAVE_FAILED_TEXTS } from './texts';

type Row = Record<string, unknown>;

// ---------------------------------------------------------------------------------------------------
// Numbers

/**
 * The number a new document of `code` is offered: this year's prefix and the counter after the highest
 * one of that prefix in the file (deleted documents included: their numbers stay taken). Numbers typed
 * by hand count when they follow the pattern; anything else after the prefix is left out.
 */
export async function proposeNumber(code: DocumentTypeCode, now: Date = new Date()): Promise<string> {
  const prefix = numberPrefix(code, businessYear(now));
  // The range keeps to the unique index on the number: prefix ≤ number < the prefix with its last
  // character ("-") moved on by one.
  const upper = `${prefix.slice(0, -1)}${String.fromCharCode(prefix.charCodeAt(prefix.length - 1) + 1)}`;
  const [row] = await select<{ highest: unknown }>(
    `SELECT MAX(CAST(substr(invoice_number, $1) AS INTEGER)) AS highest
       FROM invoices
      WHERE invoice_number > $2 AND invoice_number < $3
        AND length(invoice_number) BETWEEN $1 AND $4
        AND substr(invoice_number, $1) NOT GLOB '*[^0-9]*'`,
    [prefix.length + 1, prefix, upper, prefix.length + MAX_COUNTER_DIGITS],
  );
  return numberAfter(prefix, optionalNumberColumn(row?.highest));
}

// ---------------------------------------------------------------------------------------------------
// Look-ups of the forms

export interface ClientOption {
  id: string;
  name: string;
  /** The client's representative, '' for none. */
  commercialId: string;
  /** That representative's rate as a fraction, null when there is none. */
  commissionRate: number | null;
}

export interface DriverOption {
  id: string;
  name: string;
  licensePlate: string;
}

export interface RepresentativeOption {
  id: string;
  name: string;
  commissionRate: number;
}

/** The id of the client a synchronisation puts where a document's client is not known (the host's name). */
export const UNKNOWN_CLIENT_ID = 'unknown_client';

/** Every client; the placeholders the sync merge makes are left out unless asked for. */
export async function loadClientOptions(includePlaceholders: boolean): Promise<ClientOption[]> {
  const rows = await select<Row>(
    `SELECT c.id, c.name, c.commercial_id, cm.commission_rate
       FROM clients c LEFT JOIN commerciaux cm ON cm.id = c.commercial_id
      WHERE c.deleted_at IS NULL
        AND ($1 = 1 OR (c.id <> $2 AND c.name <> 'Unknown Client'))
      ORDER BY c.name ASC`,
    [includePlaceholders ? 1 : 0, UNKNOWN_CLIENT_ID],
  );
  return rows.map((row) => ({
    id: textColumn(row.id),
    name: textColumn(row.name),
    commercialId: textColumn(row.commercial_id),
    commissionRate: optionalNumberColumn(row.commission_rate),
  }));
}

function toProduct(row: Row): CatalogueProduct {
  return {
    id: textColumn(row.id),
    sku: textColumn(row.sku),
    designation: textColumn(row.designation),
    basePriceHt: numberColumn(row.base_price_ht),
    vatRate: optionalNumberColumn(row.vat_rate),
    unit: typeof row.unit === 'string' ? row.unit : null,
  };
}

const PRODUCT_COLUMNS = 'id, sku, designation, base_price_ht, vat_rate, unit';

/** The catalogue by designation, as the pickers list it. */
export async function loadCatalogue(): Promise<CatalogueProduct[]> {
  const rows = await select<Row>(
    `SELECT ${PRODUCT_COLUMNS} FROM products WHERE deleted_at IS NULL ORDER BY designation ASC`,
  );
  return rows.map(toProduct);
}

/** The product whose SKU is exactly `sku`, or null. */
export async function findProductBySku(sku: string): Promise<CatalogueProduct | null> {
  const [row] = await select<Row>(
    `SELECT ${PRODUCT_COLUMNS} FROM products WHERE sku = $1 AND deleted_at IS NULL LIMIT 1`,
    [sku],
  );
  return row === undefined ? null : toProduct(row);
}

/** Every driver, the inactive ones too. */
export async function loadDriverOptions(): Promise<DriverOption[]> {
  const rows = await select<Row>(
    'SELECT id, name, license_plate FROM livreurs WHERE deleted_at IS NULL ORDER BY name ASC',
  );
  return rows.map((row) => ({
    id: textColumn(row.id),
    name: textColumn(row.name),
    licensePlate: textColumn(row.license_plate),
  }));
}

/** The active representatives of `workspaceId`. */
export async function loadRepresentativeOptions(workspaceId: string): Promise<RepresentativeOption[]> {
  const rows = await select<Row>(
    `SELECT id, name, commission_rate FROM commerciaux
      WHERE workspace_id = $1 AND is_active = 1 AND deleted_at IS NULL
      ORDER BY name ASC`,
    [workspaceId],
  );
  return rows.map((row) => ({
    id: textColumn(row.id),
    name: textColumn(row.name),
    commissionRate: numberColumn(row.commission_rate),
  }));
}

// ---------------------------------------------------------------------------------------------------
// Lists

/** A document as its list, its menu and its printed sheet read it. */
export interface DocumentRow {
  id: string;
  number: string;
  documentType: string;
  status: StoredStatus;
  issueDate: string;
  dueDate: string;
  notes: string;
  clientId: string;
  subtotal: number;
  taxAmount: number;
  total: number;
  isDirty: boolean;
  driverId: string;
  driverName: string;
  driverPlate: string;
  commercialId: string;
  commissionRate: number;
  commissionAmount: number;
  convertedFromId: string;
  clientName: string;
  clientAddress: string;
  clientEmail: string;
  clientIce: string;
  representativeName: string;
  sourceNumber: string;
  sourceType: string;
}

function toDocumentRow(row: Row): DocumentRow {
  return {
    id: textColumn(row.id),
    number: textColumn(row.invoice_number),
    documentType: textColumn(row.document_type),
    status: textColumn(row.status),
    issueDate: textColumn(row.issue_date),
    dueDate: textColumn(row.due_date),
    notes: textColumn(row.notes),
    clientId: textColumn(row.client_id),
    subtotal: numberColumn(row.subtotal),
    taxAmount: numberColumn(row.tax_amount),
    total: numberColumn(row.total),
    isDirty: numberColumn(row.is_dirty) === 1,
    driverId: textColumn(row.livreur_id),
    driverName: textColumn(row.livreur_name),
    driverPlate: textColumn(row.livreur_plate),
    commercialId: textColumn(row.commercial_id),
    commissionRate: numberColumn(row.commission_rate),
    commissionAmount: numberColumn(row.commission_amount),
    convertedFromId: textColumn(row.converted_from_id),
    clientName: textColumn(row.client_name),
    clientAddress: textColumn(row.client_address),
    clientEmail: textColumn(row.client_email),
    clientIce: textColumn(row.client_ice),
    representativeName: textColumn(row.commercial_name),
    sourceNumber: textColumn(row.source_number),
    sourceType: textColumn(row.source_type),
  };
}

// A type's live documents, read newest first; the list index (type, creation time, id, over the
// undeleted rows) hands them out in that order, so a page costs no sort of the whole type.
const LIST_WHERE = 'WHERE i.document_type = $1 AND i.deleted_at IS NULL';
const LIST_JOINS = `
       FROM invoices i
       LEFT JOIN clients c ON c.id = i.client_id
       LEFT JOIN commerciaux cm ON cm.id = i.commercial_id
       LEFT JOIN invoices src ON src.id = i.converted_from_id`;

export interface ListQuery {
  type: DocumentTypeCode;
  /** The search text: rows whose number or client name contains it, ignoring case and accents. */
  filter: string;
  /** Also match the driver's name (the delivery notes' list). */
  searchDriver?: boolean;
}

interface ListSearch {
  /** The WHERE clause of the list, the search included. */
  where: string;
  values: (string | number)[];
}

// The rows of the list for `query`. The clients whose name matches are found once rather than joined row by
// row. When the search index has runs of the text that few documents and few clients hold, only the
// documents they point at are read: the list index on the type is then left aside, as it would read them all.
async function listSearch({ type, filter, searchDriver = false }: ListQuery): Promise<ListSearch> {
  const text = filter.trim();
  if (text === '') return { where: LIST_WHERE, values: [type] };
  const driver = searchDriver ? ` OR ${foldedContains('i.livreur_name', '$2')}` : '';
  const contains =
    ` AND (${foldedContains('i.invoice_number', '$2')}` +
    ` OR i.client_id IN (SELECT id FROM clients WHERE ${foldedContains('name', '$2')})${driver})`;
  const [documentRun, clientRun] = await Promise.all([
    narrowingRun('invoices', text),
    narrowingRun('clients', text),
  ]);
  if (documentRun === null || clientRun === null) {
    return { where: `${LIST_WHERE}${contains}`, values: [type, containsPattern(text)] };
  }
  return {
    where:
      `WHERE +i.document_type = $1 AND i.deleted_at IS NULL${contains}` +
      ` AND i.id IN (${indexedIds('invoices', '$3')}` +
      ` UNION ALL SELECT id FROM invoices WHERE ${indexedRows('clients', 'client_id', '$4')})`,
    values: [type, containsPattern(text), documentRun, clientRun],
  };
}

/** How many documents the list holds for `query`. */
export async function countDocuments(query: ListQuery): Promise<number> {
  const { where, values } = await listSearch(query);
  const [row] = await select<{ count: unknown }>(`SELECT COUNT(*) AS count FROM invoices i ${where}`, values);
  return numberColumn(row?.count);
}

/** `limit` documents of the list from position `offset`, newest first. */
export async function listDocuments(query: ListQuery, offset = 0, limit = -1): Promise<DocumentRow[]> {
  const { where, values } = await listSearch(query);
  const rows = await select<Row>(
    `SELECT i.id, i.invoice_number, i.document_type, i.status, i.issue_date, i.due_date, i.notes,
            i.client_id, i.subtotal, i.tax_amount, i.total, i.is_dirty, i.livreur_id, i.livreur_name,
            i.livreur_plate, i.commercial_id, i.commission_rate, i.commission_amount, i.converted_from_id,
            c.name AS client_name, c.address AS client_address, c.email AS client_email, c.ice AS client_ice,
            cm.name AS commercial_name, src.invoice_number AS source_number, src.document_type AS source_type
       ${LIST_JOINS}
      ${where}
      ORDER BY i.created_at DESC, i.id DESC
      LIMIT $${values.length + 1} OFFSET $${values.length + 2}`,
    [...values, limit, offset],
  );
  return rows.map(toDocumentRow);
}

/** The position of document `number` in the list for `query`, or null when it is not there. */
export async function documentPosition(query: ListQuery, number: string): Promise<number | null> {
  const { where, values } = await listSearch(query);
  const at = values.length + 1;
  const [row] = await select<{ position: unknown }>(
    `SELECT (SELECT COUNT(*) FROM invoices i ${where}
               AND (i.created_at > t.created_at OR (i.created_at = t.created_at AND i.id > t.id))) AS position
       FROM invoices t
      WHERE t.invoice_number = $${at} AND t.document_type = $1 AND t.deleted_at IS NULL`,
    [...values, number],
  );
  return row === undefined ? null : numberColumn(row.position);
}

/** The lines of a document, in the order they were written. */
export async function loadLines(documentId: string): Promise<(StoredLine & { id: string })[]> {
  const rows = await select<Row>(
    `SELECT id, description, quantity, unit_price, amount, sku, unit, vat_rate, notes
       FROM line_items WHERE invoice_id = $1 AND deleted_at IS NULL ORDER BY rowid ASC`,
    [documentId],
  );
  return rows.map((row) => ({ id: textColumn(row.id), ...toStoredLine(row) }));
}

// ---------------------------------------------------------------------------------------------------
// Writes

/**
 * Saves a form: creates a document (`editingId` null) or replaces an edited one, in one transaction.
 * A refusal of the form or of the database comes back as the text the form shows.
 */
export async function saveDocument(
  draft: DocumentDraft,
  editingId: string | null,
  ids: Ids = systemIds,
): Promise<SaveOutcome & { documentId?: string }> {
  const problem = draftProblem(draft);
  if (problem !== null) return { ok: false, error: problem };
  try {
    const target =
      editingId === null
        ? { creating: newDocumentId(ids, draft.type), owner: await ownerColumns('invoices') }
        : { editing: editingId };
    const plan = saveStatements(draft, target, ids);
    await transaction(plan.statements);
    return { ok: true, documentId: plan.documentId };
  } catch (failure) {
    return refusedSave(failure, SAVE_FAILED_TEXTS[draft.type], 'sentenceAndCause');
  }
}

/** The header an edit form opens with. */
export interface EditedDocument {
  row: DocumentRow;
  lines: StoredLine[];
}

/** The document `id` with its lines, or null when it is gone. */
export async function loadDocumentForEdit(id: string): Promise<EditedDocument | null> {
  const [row] = await select<Row>(
    `SELECT i.*, NULL AS client_name FROM invoices i WHERE i.id = $1 AND i.deleted_at IS NULL`,
    [id],
  );
  if (row === undefined) return null;
  return { row: toDocumentRow(row), lines: await loadLines(id) };
}

/** Soft-deletes a document, giving its source back the status its kind says, in one transaction. */
export async function deleteDocument(document: {
  id: string;
  type: DocumentTypeCode;
  convertedFromId: string | null;
}): Promise<void> {
  await transaction(deletionStatements(document));
}

/** Writes an invoice's next status. */
export async function setStatus(id: string, status: DocumentStatus): Promise<void> {
  await transaction([updateStatement('invoices', id, { status })]);
}

/**
 * Derives a document from `sourceId` under `number` (already confirmed by the user): the new document,
 * its lines, the source's status and any pending cheque are written in one transaction, all or nothing.
 * Returns the new document's id. Failures (the number taken, the source gone) reject.
 */
export async function deriveDocument(
  sourceId: string,
  variant: DerivationVariant,
  number: string,
  ids: Ids = systemIds,
): Promise<string> {
  const [row] = await select<Row>(
    `SELECT id, invoice_number, client_id, notes, subtotal, tax_amount, total
       FROM invoices WHERE id = $1 AND deleted_at IS NULL`,
    [sourceId],
  );
  if (row === undefined) throw new Error('The source document no longer exists.');
  const source = {
    id: textColumn(row.id),
    number: textColumn(row.invoice_number),
    clientId: textColumn(row.client_id),
    notes: textColumn(row.notes),
    subtotal: numberColumn(row.subtotal),
    taxAmount: numberColumn(row.tax_amount),
    total: numberColumn(row.total),
  };
  const lines = await loadLines(sourceId);
  const id = derivedDocumentId(ids, variant.target);
  const made = {
    id,
    owner: await ownerColumns('invoices'),
    paymentId: variant.pendingCheque === true ? ids.paymentId() : undefined,
  };
  await transaction(derivationStatements(source, lines, variant, number, made, ids));
  return id;
}

// ---------------------------------------------------------------------------------------------------
// Price anomaly

/** How many of the client's latest prices for a product make its history. */
const HISTORY_DEPTH = 5;

/**
 * Checks a line's price against the catalogue and the client's recent prices. Credit notes are no
 * prices the client paid (their prices are negated), so they make no history. Advisory: a failing query
 * is logged and reported as no anomaly.
 */
export async function checkPriceAnomaly(sku: string, clientId: string, price: number): Promise<PriceAnomaly> {
  if (sku === '' || !(price > 0)) return NO_ANOMALY;
  try {
    const [product] = await select<Row>(
      'SELECT base_price_ht FROM products WHERE sku = $1 AND deleted_at IS NULL LIMIT 1',
      [sku],
    );
    const history =
      clientId === ''
        ? []
        : await select<Row>(
            `SELECT li.unit_price FROM line_items li JOIN invoices i ON i.id = li.invoice_id
              WHERE li.sku = $1 AND i.client_id = $2 AND i.deleted_at IS NULL AND li.deleted_at IS NULL
                AND i.document_type <> 'AVOIR'
              ORDER BY i.created_at DESC LIMIT ${HISTORY_DEPTH}`,
            [sku, clientId],
          );
    return priceAnomaly(
      price,
      numberColumn(product?.base_price_ht),
      history.map((line) => optionalNumberColumn(line.unit_price)),
    );
  } catch (failure) {
    console.error('Failed to detect price anomaly:', failure);
    return NO_ANOMALY;
  }
}
