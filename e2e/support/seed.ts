// Documents for the screenshots, the journeys and the benchmarks, written as the app would have written
// them: each line's amount and the header's subtotal, VAT, total and commission come from the document
// model's rules (in centimes), the creation texts from the kind's entry. Only the data is the caller's.

import { commission, fromCentimes, lineAmount } from '../../ui/common/money';
import { DOCUMENT_KINDS, type DocumentTypeCode, type StoredStatus } from '../../ui/documents/kinds';
import { linesTotals } from '../../ui/documents/model';

/** A statement for the bridge's `execute`: parameters are numbered in order of first appearance. */
export type SeedStatement = [query: string, values: unknown[]];

export interface SeedLine {
  sku: string;
  description: string;
  quantity: number;
  /** MAD before tax; negative on a credit note derived from an invoice. */
  unitPrice: number;
  /** A fraction: 0.2 for 20 %. */
  vatRate: number;
  unit: string;
}

/** A moment given as hours before now, or a stored date as it stands ("2026-11-03"). */
export type SeedDate = string | { hoursAgo: number };

export interface SeedDocument {
  id: string;
  type: DocumentTypeCode;
  number: string;
  clientId: string;
  status: StoredStatus;
  issueDate: SeedDate;
  dueDate: SeedDate;
  /** When the row was made. */
  createdAt: SeedDate;
  /** When it was last changed (a status moved later, say); else when it was made. */
  updatedAt?: SeedDate;
  notes?: string;
  /** The stored title and description, where a derivation wrote its own; else the kind's creation texts. */
  texts?: { title: string; description: string };
  driver?: { id: string; name: string; plate: string };
  representative?: { id: string; rate: number };
  /** The document it was converted from (`converted_from_id`). */
  convertedFrom?: string;
  /** The invoice a credit note was derived from (`original_invoice_id`). */
  originalInvoice?: string;
  lines: readonly SeedLine[];
}

export interface SeedOwner {
  userId: string;
  workspaceId: string;
}

/** The workspace a profile works in; the identifiers the sheets print are optional. */
export interface SeedWorkspace {
  id: string;
  name: string;
  ice?: string;
  address?: string;
  city?: string;
}

export interface SeedUser {
  id: string;
  name?: string;
  email: string;
}

export interface SeedClient {
  id: string;
  name: string;
  email: string;
  ice?: string;
}

const INSERT_WORKSPACE = `INSERT INTO workspaces (id, name, ice, address, city, created_at, updated_at)
  VALUES ($1, $2, $3, $4, $5, datetime('now'), datetime('now'))`;

const INSERT_USER = `INSERT INTO users (id, name, email, created_at, updated_at)
  VALUES ($1, $2, $3, datetime('now'), datetime('now'))`;

const INSERT_CLIENT = `INSERT INTO clients (id, user_id, workspace_id, name, email, ice, created_at, updated_at)
  VALUES ($1, $2, $3, $4, $5, $6, datetime('now'), datetime('now'))`;

/**
 * The statements that write `workspace`, the `user` who owns the documents and that user's `clients` in
 * it, made now; what a field leaves out stays NULL.
 */
export function ownerStatements(
  workspace: SeedWorkspace,
  user: SeedUser,
  clients: readonly SeedClient[] = [],
): SeedStatement[] {
  return [
    [
      INSERT_WORKSPACE,
      [
        workspace.id,
        workspace.name,
        workspace.ice ?? null,
        workspace.address ?? null,
        workspace.city ?? null,
      ],
    ],
    [INSERT_USER, [user.id, user.name ?? null, user.email]],
    ...clients.map((client): SeedStatement => [
      INSERT_CLIENT,
      [client.id, user.id, workspace.id, client.name, client.email, client.ice ?? null],
    ]),
  ];
}

const HOUR_MS = 3_600_000;

/** A date as SQLite's `date('now', …)` and `datetime('now', …)` write it, in UTC. */
function stored(when: SeedDate, form: 'date' | 'datetime', now: number): string {
  if (typeof when === 'string') return when;
  const iso = new Date(now - when.hoursAgo * HOUR_MS).toISOString();
  return form === 'date' ? iso.slice(0, 10) : `${iso.slice(0, 10)} ${iso.slice(11, 19)}`;
}

const INSERT_DOCUMENT = `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number,
    title, description, issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes,
    livreur_id, livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, converted_from_id,
    original_invoice_id, is_dirty, created_at, updated_at)
  VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, 'MAD', $14, 'PENDING', $15, $16, $17, $18, $19,
    $20, $21, $22, $23, 0, $24, $25)`;

const INSERT_LINE = `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit,
    vat_rate, created_at, updated_at)
  VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $10)`;

/** The statements that write `document` and its lines ("<id>-l0", "<id>-l1", …), synchronised already. */
export function documentStatements(
  document: SeedDocument,
  owner: SeedOwner,
  now: number = Date.now(),
): SeedStatement[] {
  const totals = linesTotals(document.lines);
  const texts = document.texts ?? DOCUMENT_KINDS[document.type].creationTexts;
  const representative = document.representative;
  const createdAt = stored(document.createdAt, 'datetime', now);
  const header: SeedStatement = [
    INSERT_DOCUMENT,
    [
      document.id,
      owner.userId,
      document.clientId,
      owner.workspaceId,
      document.type,
      document.number,
      texts.title,
      texts.description,
      stored(document.issueDate, 'date', now),
      stored(document.dueDate, 'date', now),
      fromCentimes(totals.subtotal),
      fromCentimes(totals.tax),
      fromCentimes(totals.total),
      document.status,
      document.notes ?? '',
      document.driver?.id ?? null,
      document.driver?.name ?? null,
      document.driver?.plate ?? null,
      representative?.id ?? null,
      representative?.rate ?? 0,
      fromCentimes(representative === undefined ? 0 : commission(totals.subtotal, representative.rate)),
      document.convertedFrom ?? null,
      document.originalInvoice ?? null,
      createdAt,
      document.updatedAt === undefined ? createdAt : stored(document.updatedAt, 'datetime', now),
    ],
  ];
  const lines = document.lines.map((line, index): SeedStatement => [
    INSERT_LINE,
    [
      `${document.id}-l${index}`,
      document.id,
      line.description,
      line.quantity,
      line.unitPrice,
      fromCentimes(lineAmount(line)),
      line.sku,
      line.unit,
      line.vatRate,
      createdAt,
    ],
  ]);
  return [header, ...lines];
}

const INSERT_DOCUMENTS = `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number,
    title, description, issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes,
    livreur_id, livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, converted_from_id,
    original_invoice_id, is_dirty, created_at, updated_at)
  SELECT ${[...Array(13).keys()].map(at).join(', ')}, 'MAD', ${at(13)}, 'PENDING',
         ${[14, 15, 16, 17, 18, 19, 20, 21, 22].map(at).join(', ')}, 0, ${at(23)}, ${at(24)}
    FROM json_each($1)`;

const INSERT_LINES = `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit,
    vat_rate, created_at, updated_at)
  SELECT ${[...Array(10).keys()].map(at).join(', ')}, ${at(9)} FROM json_each($1)`;

function at(index: number): string {
  return `json_extract(value, '$[${index}]')`;
}

/**
 * The same rows as `documentStatements` for many documents, two statements a batch (each takes its rows
 * as one JSON array), so a benchmark's file of tens of thousands is written in seconds.
 */
export function documentBatchStatements(
  documents: readonly SeedDocument[],
  owner: SeedOwner,
  now: number = Date.now(),
): SeedStatement[] {
  const headers: unknown[][] = [];
  const lines: unknown[][] = [];
  for (const document of documents) {
    const [header, ...documentLines] = documentStatements(document, owner, now);
    if (header !== undefined) headers.push(header[1]);
    lines.push(...documentLines.map(([, values]) => values));
  }
  return [
    [INSERT_DOCUMENTS, [JSON.stringify(headers)]],
    [INSERT_LINES, [JSON.stringify(lines)]],
  ];
}
