// What the palette lists for a query: the open synchronisation conflicts when there are any, fixed commands
// whose title or slash form contains it, then products, clients and documents from the local database.
// Matching and ranking are pure functions of the query and the language; only `searchRecords` touches the
// database.

import { foldForSearch, indexedRows, type IndexedSource, narrowingRun } from '../../data/like';
import type { Language } from '../../data/settings';
import { select } from '../../data/sql';
import { searchSectionOf } from '../../documents/kinds';
import type { SyncConflict } from '../../sync/conflicts/queries';
import { CONFLICT_TEXTS, conflictName, kindText, reasonText } from '../../sync/conflicts/texts';
import { FIXED_COMMANDS, type PaletteAction, type PaletteSection } from './commands';

export type PaletteItemType = 'command' | 'conflict' | 'product' | 'client' | 'invoice';

export interface PaletteItem {
  id: string;
  type: PaletteItemType;
  title: string;
  subtitle: string;
  action: PaletteAction;
}

/** The list never grows past this. */
export const MAX_RESULTS = 10;
/** With nothing typed, the palette offers this many commands. */
export const MAX_IDLE_COMMANDS = 8;
/** Each table contributes at most this many rows, so one table cannot crowd out the others. */
export const MAX_ROWS_PER_TABLE = 4;

/** The form every comparison uses: trimmed, without letter case or accents. */
export function normalizeQuery(query: string): string {
  return foldForSearch(query.trim());
}

/** Fixed commands whose title (in `lang`) or subtitle contains `q` (already normalised), in registry order. */
export function fixedMatches(q: string, lang: Language): PaletteItem[] {
  return FIXED_COMMANDS.filter(
    (command) =>
      foldForSearch(command.title[lang]).includes(q) || foldForSearch(command.subtitle).includes(q),
  ).map((command) => ({
    id: command.id,
    type: 'command',
    title: command.title[lang],
    subtitle: command.subtitle,
    action: command.action,
  }));
}

/** The slash form of the conflicts entry; typing part of it lists every conflict. */
export const CONFLICTS_SUBTITLE = '/conflicts';

/**
 * The conflicts for `q` (already normalised): nothing when there are none. With nothing typed, one entry
 * that counts them; when `q` finds that entry, it and each conflict; otherwise the conflicts whose
 * record, kind or reason contains `q`.
 */
export function conflictMatches(
  q: string,
  lang: Language,
  conflicts: readonly SyncConflict[],
): PaletteItem[] {
  if (conflicts.length === 0) return [];
  const summary: PaletteItem = {
    id: 'cmd-conflicts',
    type: 'conflict',
    title: CONFLICT_TEXTS[lang].paletteCount(conflicts.length),
    subtitle: CONFLICTS_SUBTITLE,
    action: { kind: 'showConflicts', conflictId: null },
  };
  if (q === '') return [summary];
  const items = conflicts.map((conflict) => ({
    id: `conflict-${conflict.id}`,
    type: 'conflict' as const,
    title: `${conflictName(conflict, lang)} · ${kindText(conflict.kind, lang)}`,
    subtitle: reasonText(conflict, lang),
    action: { kind: 'showConflicts' as const, conflictId: conflict.id },
  }));
  if (summary.title.toLowerCase().includes(q) || CONFLICTS_SUBTITLE.includes(q)) return [summary, ...items];
  return items.filter(
    (item) => item.title.toLowerCase().includes(q) || item.subtitle.toLowerCase().includes(q),
  );
}

export interface ProductMatch {
  sku: string;
  designation: string;
}

export interface ClientMatch {
  id: string;
  name: string;
}

export interface DocumentMatch {
  id: string;
  invoice_number: string;
  document_type: string | null;
  client_name: string;
}

export interface RecordMatches {
  products: ProductMatch[];
  clients: ClientMatch[];
  documents: DocumentMatch[];
}

const NO_RECORDS: RecordMatches = { products: [], clients: [], documents: [] };

// LIMIT is written into the text because it is a constant of this module, never a value from the user.
// The palette's pattern is the query as typed: "%" and "_" in it stay wildcards.
const like = (column: string) => `search_fold(${column}) LIKE search_fold($1)`;

/** The tables the palette searches; it finds a client by name only. */
type RecordSource = Exclude<IndexedSource, 'client_ices'>;

// Each table's statement, reading every row or, given a run of three characters of the query that few of
// its rows hold (`narrowingRun`), only those.
const RECORD_STATEMENTS = {
  products: (kept: string) => `SELECT sku, designation FROM products
      WHERE (${like('sku')} OR ${like('designation')}) AND deleted_at IS NULL${kept}
      LIMIT ${MAX_ROWS_PER_TABLE}`,
  clients: (kept: string) => `SELECT id, name FROM clients
      WHERE ${like('name')} AND deleted_at IS NULL${kept}
      LIMIT ${MAX_ROWS_PER_TABLE}`,
  // The inner join leaves out documents whose client row no longer exists: there is no name to show.
  invoices: (kept: string) => `SELECT i.id, i.invoice_number, i.document_type, c.name AS client_name
      FROM invoices i JOIN clients c ON c.id = i.client_id
      WHERE ${like('i.invoice_number')} AND i.deleted_at IS NULL${kept}
      LIMIT ${MAX_ROWS_PER_TABLE}`,
} satisfies Record<RecordSource, (kept: string) => string>;

const ID_COLUMNS: Record<RecordSource, string> = { products: 'id', clients: 'id', invoices: 'i.id' };

async function searchTable<T>(source: RecordSource, q: string): Promise<T[]> {
  // The index knows nothing of wildcards: a query with one reads every row.
  const run = /[%_]/.test(q) ? null : await narrowingRun(source, q);
  const kept = run === null ? '' : ` AND ${indexedRows(source, ID_COLUMNS[source], '$2')}`;
  return select<T>(RECORD_STATEMENTS[source](kept), run === null ? [`%${q}%`] : [`%${q}%`, run]);
}

/**
 * Products, clients and documents containing `q` (already normalised). `q` is bound inside a LIKE pattern,
 * so case and accents are ignored and "%" and "_" typed by the user act as wildcards. Rejects with the
 * bridge's error text when a query fails.
 */
export async function searchRecords(q: string): Promise<RecordMatches> {
  const [products, clients, documents] = await Promise.all([
    searchTable<ProductMatch>('products', q),
    searchTable<ClientMatch>('clients', q),
    searchTable<DocumentMatch>('invoices', q),
  ]);
  return { products, clients, documents };
}

/** The section that shows a found document: pro formas, credit notes and unknown kinds open the invoices. */
export function sectionForDocumentType(documentType: string | null): PaletteSection {
  return searchSectionOf(documentType);
}

function productItem(product: ProductMatch): PaletteItem {
  return {
    id: `prod-${product.sku}`,
    type: 'product',
    title: product.designation,
    subtitle: `Produit SKU: ${product.sku}`,
    action: { kind: 'navigate', section: 'Products', value: product.sku },
  };
}

function clientItem(client: ClientMatch): PaletteItem {
  return {
    id: `cli-${client.id}`,
    type: 'client',
    title: client.name,
    subtitle: 'Client',
    action: { kind: 'navigate', section: 'Clients', value: client.name },
  };
}

function documentItem(document: DocumentMatch): PaletteItem {
  return {
    id: `doc-${document.id}`,
    type: 'invoice',
    title: `${document.document_type ?? ''} #${document.invoice_number}`,
    subtitle: `Client: ${document.client_name}`,
    action: {
      kind: 'navigate',
      section: sectionForDocumentType(document.document_type),
      value: document.invoice_number,
    },
  };
}

/**
 * The palette's list for `q` (already normalised): with nothing typed, the first commands only; otherwise
 * matching commands first, then products, clients and documents, cut to `MAX_RESULTS`.
 */
export function buildResults(
  q: string,
  lang: Language,
  records: RecordMatches = NO_RECORDS,
  conflicts: readonly SyncConflict[] = [],
): PaletteItem[] {
  const commands = fixedMatches(q, lang);
  const pending = conflictMatches(q, lang, conflicts);
  if (q === '') return [...pending, ...commands.slice(0, MAX_IDLE_COMMANDS)];
  return [
    ...pending,
    ...commands,
    ...records.products.map(productItem),
    ...records.clients.map(clientItem),
    ...records.documents.map(documentItem),
  ].slice(0, MAX_RESULTS);
}

/** The whole search for what the user typed; rejects when the database does. */
export async function searchPalette(
  query: string,
  lang: Language,
  conflicts: readonly SyncConflict[] = [],
): Promise<PaletteItem[]> {
  const q = normalizeQuery(query);
  // Nothing typed: commands (and the conflicts' count) only, without a trip to the database.
  if (q === '') return buildResults(q, lang, NO_RECORDS, conflicts);
  return buildResults(q, lang, await searchRecords(q), conflicts);
}
