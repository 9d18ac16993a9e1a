// The catalogue's reads and writes against the real SQL bridge, and the form's conversion of typed texts
// into what is written.

import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { execute, resetSharedHandle, select } from '../../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../../testing/harness';
import { creationForm, editForm, EMPTY_FORM, type ProductForm, valuesFrom } from './productForm';
import {
  createProduct,
  deleteProduct,
  countProducts,
  productsPage,
  type ProductRow,
  updateProduct,
} from './queries';

const SQLITE_NOW = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/;

const row = (sku: string, designation: string): ProductRow => ({
  id: `prod-${sku}`,
  sku,
  designation,
  base_price_ht: 10,
  vat_rate: 0.2,
  unit: 'pièce',
  stock: 0,
  is_active: true,
});

describe('the form texts', () => {
  const filled: ProductForm = { ...EMPTY_FORM, sku: 'A', designation: 'B', price: '12.5' };

  it.each([
    ['sku', { sku: '' }],
    ['designation', { designation: '' }],
    ['price', { price: '' }],
  ])('refuses an empty %s', (_field, change) => {
    expect(valuesFrom({ ...filled, ...change }).ok).toBe(false);
  });

  it('proposes the SKU on creation with the defaults around it', () => {
    expect(creationForm('PROD-123456')).toEqual({
      sku: 'PROD-123456',
      designation: '',
      price: '',
      vat: '20',
      unit: 'pièce',
      stock: '0',
    });
  });

  it('opens a stored product for editing, a rate outside the choices as its whole percent', () => {
    const stored = { ...row('X', 'Y'), base_price_ht: 45, vat_rate: 0.055, unit: '', stock: -3 };
    expect(editForm(stored)).toEqual({
      sku: 'X',
      designation: 'Y',
      price: '45',
      vat: '6',
      unit: 'pièce',
      stock: '-3',
    });
  });
});

describe.skipIf(!harnessAvailable())('the catalogue on the database', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
    for (const id of ['ws-1', 'ws-2']) {
      await execute(
        `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ($1, $1, datetime('now'), datetime('now'))`,
        [id],
      );
    }
  });
  afterAll(() => harness.stop());
  beforeEach(() => execute('DELETE FROM products'));

  async function stored(id: string) {
    const rows = await select<Record<string, unknown>>('SELECT * FROM products WHERE id = $1', [id]);
    return rows[0];
  }

  function save(id: string, workspaceId: string, form: ProductForm) {
    const check = valuesFrom(form);
    if (!check.ok) throw new Error('form refused');
    return createProduct(id, workspaceId, check.values);
  }

  it.each([
    ['-3', -3],
    ['2.7', 2],
    ['-2.7', -2],
    ['', 0],
    ['12', 12],
  ])('stores the typed stock %j as %d', async (typed, expected) => {
    await save('prod-1', 'ws-1', { ...creationForm('PROD-1'), designation: 'D', price: '1', stock: typed });
    const product = await stored('prod-1');
    expect(product?.stock).toBe(expected);
    // A whole number in the INTEGER column, never a REAL such as 2.0.
    expect((await select('SELECT typeof(stock) AS kind FROM products'))[0]).toEqual({ kind: 'integer' });
  });

  it('creates an active, dirty product in the given workspace with the typed values', async () => {
    await save('prod-7', 'ws-2', {
      sku: 'HUIL-OLIV-1L',
      designation: "Huile d'Olive 1 Litre",
      price: '45.5',
      vat: '14',
      unit: 'litre',
      stock: '100',
    });
    const product = await stored('prod-7');
    expect(product).toMatchObject({
      workspace_id: 'ws-2',
      sku: 'HUIL-OLIV-1L',
      designation: "Huile d'Olive 1 Litre",
      base_price_ht: 45.5,
      vat_rate: 0.14,
      unit: 'litre',
      stock: 100,
      is_active: 1,
      is_dirty: 1,
      deleted_at: null,
    });
    expect(product?.created_at).toMatch(SQLITE_NOW);
    expect(product?.updated_at).toMatch(SQLITE_NOW);
  });

  it('rejects with the database text when the workspace row is missing, writing nothing', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failure = await save('prod-x', 'no-such-workspace', {
      ...creationForm('PROD-X'),
      designation: 'D',
      price: '1',
    }).then(
      () => 'saved',
      (error: unknown) => error,
    );
    errors.mockRestore();
    expect(failure).toMatch(/FOREIGN KEY constraint failed/);
    expect(await stored('prod-x')).toBeUndefined();
  });

  it('lists every workspace by SKU, duplicates included, without soft-deleted rows', async () => {
    const product = { ...creationForm(''), designation: 'D', price: '1' };
    await save('prod-a', 'ws-2', { ...product, sku: 'ZZ-1' });
    await save('prod-b', 'ws-1', { ...product, sku: 'AA-1' });
    await save('prod-c', 'ws-1', { ...product, sku: 'MM-1' });
    await save('prod-d', 'ws-2', { ...product, sku: 'MM-1' });
    await deleteProduct('prod-c');

    const listed = await productsPage('', 0, -1);
    expect(listed.map((entry) => [entry.id, entry.sku])).toEqual([
      ['prod-b', 'AA-1'],
      ['prod-d', 'MM-1'],
      ['prod-a', 'ZZ-1'],
    ]);
    expect(Object.keys(listed[0] ?? {})).toEqual([
      'id',
      'sku',
      'designation',
      'base_price_ht',
      'vat_rate',
      'unit',
      'stock',
      'is_active',
    ]);
    const deleted = await stored('prod-c');
    expect(deleted?.deleted_at).toMatch(SQLITE_NOW);
    expect(deleted?.is_dirty).toBe(1);
  });

  it.each([
    ['', ['HUIL-1L', 'SAV-OLIV-5', 'SUC-1K', 'X_50%']],
    ['oliv', ['HUIL-1L', 'SAV-OLIV-5']],
    ['OLIV', ['HUIL-1L', 'SAV-OLIV-5']],
    ['suc-1', ['SUC-1K']],
    ['MORCEAUX', ['SUC-1K']],
    ['%', ['X_50%']],
    ['_', ['X_50%']],
    ['café', []],
    // Three characters and more go through the search index first, with the same results.
    ['50%', ['X_50%']],
    ['x_5', ['X_50%']],
    ['x%5', []],
    ['electricite', ['X_50%']],
    ['ÉLECTRICITÉ', ['X_50%']],
    // Every run of three of "abcd" is in "abc-bcd", the text itself is not.
    ['abcd', []],
    // One or two characters go through it by the runs they start, the texts' last ones included.
    ['É', ['HUIL-1L', 'SUC-1K', 'X_50%']],
    ['1l', ['HUIL-1L']],
    ['K', ['SUC-1K']],
    ['w', []],
  ])('filters %j in the database, keeping %j', async (text, skus) => {
    const product = { ...creationForm(''), price: '1' };
    await save('p-1', 'ws-1', { ...product, sku: 'SUC-1K', designation: 'Sucre en morceaux' });
    await save('p-2', 'ws-1', { ...product, sku: 'HUIL-1L', designation: "Huile d'Olive 1 Litre" });
    await save('p-3', 'ws-2', { ...product, sku: 'SAV-OLIV-5', designation: 'Savon noir' });
    await save('p-4', 'ws-2', { ...product, sku: 'X_50%', designation: 'Remise Électricité abc-bcd' });
    expect((await productsPage(text, 0, -1)).map((entry) => entry.sku)).toEqual(skus);
    expect(await countProducts(text)).toBe(skus.length);
  });

  it('reads a filtered list in pages that neither overlap nor skip, duplicates of a SKU included', async () => {
    const product = { ...creationForm(''), designation: 'D', price: '1' };
    for (const [index, sku] of ['B', 'A', 'B', 'C', 'B'].entries()) {
      await save(`p-${index}`, 'ws-1', { ...product, sku });
    }
    const pages = [await productsPage('', 0, 2), await productsPage('', 2, 2), await productsPage('', 4, 2)];
    expect(pages.map((page) => page.map((entry) => entry.id))).toEqual([
      ['p-1', 'p-0'],
      ['p-2', 'p-4'],
      ['p-3'],
    ]);
  });

  it('saves an edit over the row, marking it dirty again and keeping its creation', async () => {
    await execute(
      `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, vat_rate, unit, stock,
                             is_dirty, created_at, updated_at)
       VALUES ('prod-s', 'ws-1', 'OLD', 'Old', 9, 0.055, NULL, 4, 0, '2025-01-01T00:00:00.000Z', '2025-01-01T00:00:00.000Z')`,
    );
    const [synced] = await productsPage('', 0, -1);
    const form = editForm(synced as ProductRow);
    const check = valuesFrom({ ...form, designation: 'New', price: '10.25', stock: '-3' });
    if (!check.ok) throw new Error('form refused');
    await updateProduct('prod-s', check.values);

    const product = await stored('prod-s');
    expect(product).toMatchObject({
      workspace_id: 'ws-1',
      sku: 'OLD',
      designation: 'New',
      base_price_ht: 10.25,
      vat_rate: 0.06,
      unit: 'pièce',
      stock: -3,
      is_dirty: 1,
      created_at: '2025-01-01T00:00:00.000Z',
    });
    expect(product?.updated_at).toMatch(SQLITE_NOW);
  });
});
