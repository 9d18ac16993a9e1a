// The product catalogue's SQL. Every write marks the row dirty for synchronisation and takes its time
// stamps from SQLite; reads skip soft-deleted rows and are not limited to one workspace (document
// pickers and scans see every product of the file, so this list does too).

import { execute, select } from '../../data/sql';

export interface ProductRow {
  id: string;
  sku: string;
  designation: string;
  base_price_ht: number;
  /** A fraction: 0.2 for 20 %. Rows received through synchronisation may lack it. */
  vat_rate: number | null;
  unit: string | null;
  stock: number | null;
  is_active: number | null;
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

export function listProducts(): Promise<ProductRow[]> {
  return select<ProductRow>(
    `SELECT id, sku, designation, base_price_ht, vat_rate, unit, stock, is_active
       FROM products
      WHERE deleted_at IS NULL
      ORDER BY sku ASC`,
  );
}

/** The rows whose SKU or designation contains `text`, ignoring case; all rows for an empty text. */
export function filterProducts(rows: readonly ProductRow[], text: string): readonly ProductRow[] {
  const needle = text.toLowerCase();
  if (needle === '') return rows;
  return rows.filter(
    (row) =>
      (row.sku ?? '').toLowerCase().includes(needle) ||
      (row.designation ?? '').toLowerCase().includes(needle),
  );
}

export async function createProduct(id: string, workspaceId: string, values: ProductValues): Promise<void> {
  await execute(
    `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, vat_rate, unit, stock,
                           is_active, is_dirty, created_at, updated_at)
     VALUES ($1, $2, $3, $4, $5, $6, $7, $8, 1, 1, datetime('now'), datetime('now'))`,
    [
      id,
      workspaceId,
      values.sku,
      values.designation,
      values.basePriceHt,
      values.vatRate,
      values.unit,
      values.stock,
    ],
  );
}

export async function updateProduct(id: string, values: ProductValues): Promise<void> {
  await execute(
    `UPDATE products
        SET sku = $1, designation = $2, base_price_ht = $3, vat_rate = $4, unit = $5, stock = $6,
            is_dirty = 1, updated_at = datetime('now')
      WHERE id = $7`,
    [values.sku, values.designation, values.basePriceHt, values.vatRate, values.unit, values.stock, id],
  );
}

/** Soft deletion: the row stays, marked, until synchronisation has passed it on. */
export async function deleteProduct(id: string): Promise<void> {
  await execute(`UPDATE products SET deleted_at = datetime('now'), is_dirty = 1 WHERE id = $1`, [id]);
}
