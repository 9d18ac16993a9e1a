// @vitest-environment happy-dom
// The catalogue screen as the user drives it, over the real SQL bridge: the search handed over by the
// shell, a save the database refuses, a list read that fails, and the row menu's edit and deletion.

import { render } from 'preact';
import { act } from 'preact/test-utils';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';

import { execute, resetSharedHandle, select } from '../../data/sql';
import { LocalSettings, SETTING_KEYS } from '../../data/settings';
import { LanguageProvider } from '../../i18n/language';
import { harnessAvailable, type Harness } from '../../testing/harness';
import { MemoryStorage } from '../../testing/memoryStorage';
import { startDomHarness } from '../../testing/domHarness';
import { ProductsSection, type ProductsSectionProps } from './ProductsSection';

let container: HTMLElement;

async function mount(props: ProductsSectionProps) {
  const settings = new LocalSettings(new MemoryStorage({ [SETTING_KEYS.language]: 'fr' }));
  await act(() => {
    render(
      <LanguageProvider settings={settings}>
        <ProductsSection {...props} />
      </LanguageProvider>,
      container,
    );
  });
}

/** Lets the bridge's replies arrive and the renders they cause run. */
async function settle(until: () => boolean) {
  for (let round = 0; round < 100 && !until(); round++) {
    await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
  }
}

const $ = <T extends Element = HTMLElement>(selector: string) => container.querySelector<T>(selector);
const searchField = () => $<HTMLInputElement>('input[type="search"]')!;
const skus = () =>
  [...container.querySelectorAll('tbody tr[data-product-id] td:first-child')].map((c) => c.textContent);
const button = (text: string) =>
  [...container.querySelectorAll('button'), ...document.querySelectorAll('[role="dialog"] button')].find(
    (candidate) => candidate.textContent === text,
  ) as HTMLButtonElement;

async function click(element: HTMLElement) {
  await act(() => element.click());
}
async function type(input: HTMLInputElement, text: string) {
  await act(() => {
    input.value = text;
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}
async function submit() {
  await act(() => {
    $<HTMLFormElement>('form')!.dispatchEvent(new Event('submit', { bubbles: true, cancelable: true }));
  });
}

const insertWorkspace = () =>
  execute(
    `INSERT OR IGNORE INTO workspaces (id, name, created_at, updated_at)
     VALUES ('default_workspace', 'Personal Workspace', datetime('now'), datetime('now'))`,
  );

async function insertProduct(id: string, sku: string, designation: string) {
  await insertWorkspace();
  await execute(
    `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at)
     VALUES ($1, 'default_workspace', $2, $3, 10, datetime('now'), datetime('now'))`,
    [id, sku, designation],
  );
}

describe.skipIf(!harnessAvailable())('the products screen', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startDomHarness();
  });
  afterAll(() => harness.stop());
  beforeEach(async () => {
    container = document.createElement('div');
    document.body.append(container);
    await execute('DELETE FROM products');
    await execute('DELETE FROM workspaces');
    window.localStorage.clear();
  });
  afterEach(async () => {
    await act(() => render(null, container));
    container.remove();
    vi.restoreAllMocks();
  });

  it('takes each search intent once and says so, so a repeat of the same code counts again', async () => {
    const onIntentTaken = vi.fn();
    const search = (id: number, text: string) => ({ id, intent: { kind: 'search' as const, text } });
    await mount({ intent: search(1, 'OLIV'), onIntentTaken });
    expect(searchField().value).toBe('OLIV');
    expect(onIntentTaken).toHaveBeenCalledWith(1);

    await type(searchField(), 'typed by hand');
    await mount({ intent: search(1, 'OLIV'), onIntentTaken });
    await mount({ intent: null, onIntentTaken });
    expect(searchField().value).toBe('typed by hand');
    expect(onIntentTaken).toHaveBeenCalledTimes(1);

    await mount({ intent: search(2, 'OLIV'), onIntentTaken });
    expect(searchField().value).toBe('OLIV');
    expect(onIntentTaken).toHaveBeenLastCalledWith(2);
  });

  it('keeps the rows it shows when a reload fails, and logs the failure', async () => {
    await insertProduct('prod-1', 'SUC-1K', 'Sucre');
    await mount({ intent: null, onIntentTaken: () => {} });
    await settle(() => skus().length === 1);
    expect(skus()).toEqual(['SUC-1K']);

    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await execute('ALTER TABLE products RENAME TO products_away');
    try {
      await click(button('Réessayer'));
      await settle(() => errors.mock.calls.some((call) => call[0] === 'Failed to fetch products:'));
    } finally {
      await execute('ALTER TABLE products_away RENAME TO products');
    }
    expect(errors).toHaveBeenCalledWith('Failed to fetch products:', expect.stringMatching(/no such table/));
    expect(skus()).toEqual(['SUC-1K']);
  });

  it('shows a refused save in the banner with the form as typed, then saves once the cause is gone', async () => {
    await mount({ intent: null, onIntentTaken: () => {} });
    await click(button('+ Ajouter un Produit'));
    const field = (name: string) => $<HTMLInputElement>(`input[name="${name}"]`)!;
    await type(field('sku'), 'HUIL-OLIV-1L');
    await type(field('designation'), "Huile d'Olive 1 Litre");
    await type(field('price'), '45');

    // No workspaces row yet: the database refuses the new product.
    vi.spyOn(console, 'error').mockImplementation(() => {});
    await submit();
    await settle(() => $('.ui-banner') !== null);
    expect($('.ui-banner')?.textContent).toBe(
      "Échec de l'enregistrement du produit. (FOREIGN KEY constraint failed)",
    );
    expect([field('sku').value, field('designation').value, field('price').value]).toEqual([
      'HUIL-OLIV-1L',
      "Huile d'Olive 1 Litre",
      '45',
    ]);

    await insertWorkspace();
    await submit();
    await settle(() => skus().length === 1);
    expect(skus()).toEqual(['HUIL-OLIV-1L']);
    expect(await select('SELECT workspace_id, is_dirty FROM products')).toEqual([
      { workspace_id: 'default_workspace', is_dirty: 1 },
    ]);
  });

  it('edits and deletes through the row menu', async () => {
    await insertProduct('prod-1', 'SUC-1K', 'Sucre');
    await mount({ intent: null, onIntentTaken: () => {} });
    await settle(() => skus().length === 1);

    await click($('.rowmenu-button')!);
    await click(button('Modifier'));
    expect($('.ui-form-title')?.textContent).toBe('Modifier le Produit Hors Ligne');
    await type($<HTMLInputElement>('input[name="designation"]')!, 'Sucre en morceaux');
    await submit();
    await settle(() => $('tbody tr[data-product-id] td:nth-child(2)')?.textContent === 'Sucre en morceaux');
    expect(await select("SELECT designation, is_dirty FROM products WHERE id = 'prod-1'")).toEqual([
      { designation: 'Sucre en morceaux', is_dirty: 1 },
    ]);

    await click($('.rowmenu-button')!);
    await click(button('Supprimer'));
    expect(document.querySelector('.dialog-message')?.textContent).toBe(
      'Êtes-vous sûr de vouloir supprimer le produit "Sucre en morceaux" ? Cette action est irréversible.',
    );
    await click(button('Supprimer'));
    await settle(() => skus().length === 0);
    expect(skus()).toEqual([]);
    const [deleted] = await select<{ deleted_at: string | null }>('SELECT deleted_at FROM products');
    expect(deleted?.deleted_at).toMatch(/^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/);
  });
});
