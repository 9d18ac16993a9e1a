// The product catalogue's SQL. Every write marks the row dirty for synchronisation and takes its time
// stamps from SQLite; reads skip soft-deleted rows and are not limited to one workspace (document
// pickers and scans see every product of the file, so this list does too).

import { flagColumn, numberColumn, optionalNumberColumn } from '../../data/columns';
import { containsPattern, foldedContains, indexedRows, narrowingRun } from '../../data/like';
import { select } from '../../data/sql';
import { type Columns, insertTracked, softDeleteTracked, updateTracked } from '../../data/tracked';

export interface ProductRow {
  id: string;
  sku: string;
  designation: string;
  base_price_ht: number;
  /** A fraction: 0.2 for 20 %. Rows received through synchronisation may lack it. */
  vat_rate: number | null;
  unit: string | null;
  stock: number | null;
  is_active: boolean;
}

/** What the form writes: the same for a creation and an edit. */
export interface ProductValues {
  sku: string;
  designation: string;
  basePriceHt: number;
  vatRate: number;
  unit: string;
  stock: number;
}

type StoredProduct = Record<keyof ProductRow, unknown>;

// Prices, rates and stock are decoded: a row received from elsewhere may carry them as text or not at all.
function toProductRow(row: StoredProduct): ProductRow {
  return {
    id: String(row.id),
    sku: typeof row.sku === 'string' ? row.sku : '',
    designation: typeof row.designation === 'string' ? row.designation : '',
    base_price_ht: numberColumn(row.base_price_ht),
    vat_rate: optionalNumberColumn(row.vat_rate),
    unit: typeof row.unit === 'string' ? row.unit : null,
    stock: optionalNumberColumn(row.stock),
    is_active: flagColumn(row.is_active),
  };
}

// The filter: every row for an empty text, else the rows whose SKU or designation contains it, case and
// accents aside ("huile" finds "HUILE", "cafe" finds "Café"); when the search index has a run of the text
// that few products hold, only those are read.
async function filtered(filter: string): Promise<{ from: string; values: string[] }> {
  if (filter === '') return { from: 'FROM products WHERE deleted_at IS NULL', values: [] };
  const contains = `(${foldedContains('sku', '$1')} OR ${foldedContains('designation', '$1')})`;
  const run = await narrowingRun('products', filter);
  if (run === null) {
    return {
      from: `FROM products WHERE deleted_at IS NULL AND ${contains}`,
      values: [containsPattern(filter)],
    };
  }
  return {
    from: `FROM products WHERE deleted_at IS NULL AND ${contains} AND ${indexedRows('products', 'id', '$2')}`,
    values: [containsPattern(filter), run],
  };
}

/** How many products (of every workspace, not deleted) pass `filter`. */
export async function countProducts(filter: string): Promise<number> {
  const { from, values } = await filtered(filter);
  const [row] = await select<{ count: unknown }>(`SELECT COUNT(*) AS count ${from}`, values);
  return numberColumn(row?.count);
}

/**
 * `limit` products passing `filter` from position `offset`, by SKU (then id, so that pages never
 * overlap when SKUs repeat); a negative `limit` reads to the end.
 */
export async function productsPage(filter: string, offset: number, limit: number): Promise<ProductRow[]> {
  const { from, values } = await filtered(filter);
  const rows = await select<StoredProduct>(
    `SELECT id, sku, designation, base_price_ht, vat_rate, unit, stock, is_active ${from}
      ORDER BY sku ASC, id ASC
      LIMIT $${values.length + 1} OFFSET $${values.length + 2}`,
    [...values, Math.trunc(limit), Math.trunc(offset)],
  );
  return rows.map(toProductRow);
}

function productColumns(values: ProductValues): Columns {
  return {
    sku: values.sku,
    designation: values.designation,
    base_price_ht: values.basePriceHt,
    vat_rate: values.vatRate,
    unit: values.unit,
    stock: values.stock,
  };
}

export async function createProduct(id: string, workspaceId: string, values: ProductValues): Promise<void> {
  await insertTracked('products', { id, ...productColumns(values), is_active: 1 }, { workspaceId });
}

export async function updateProduct(id: string, values: ProductValues): Promise<void> {
  await updateTracked('products', id, productColumns(values));
}

/** Soft deletion: the row stays, marked, until synchronisation has passed it on. */
export async function deleteProduct(id: string): Promise<void> {
  await softDeleteTracked('products', id);
}
