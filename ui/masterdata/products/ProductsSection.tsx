// The product catalogue: the list with its search, the details panel, the creation and edit form, and
// the soft deletion.

import './products.css';
import '../common/list-screen.css';

import type { JSX } from 'preact';
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';

import { currentWorkspaceId } from '../../data/attribution';
import { ids } from '../../data/ids';
import { errorText } from '../../data/invoke';
import { label, useLanguage } from '../../i18n/language';
import type { SectionInputs } from '../../shell/SectionOutlet';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { RowActionsMenu } from '../../widgets/RowActionsMenu';
import { priceText, stockText, vatPercentText } from './display';
import { ActiveBadge, ProductDetails } from './ProductDetails';
import { creationForm, editForm, EMPTY_FORM, type ProductForm, valuesFrom } from './productForm';
import { ProductFormView } from './ProductFormView';
import {
  createProduct,
  deleteProduct,
  filterProducts,
  listProducts,
  type ProductRow,
  updateProduct,
} from './queries';
import { PRODUCT_TEXTS } from './texts';

export type ProductsSectionProps = Pick<SectionInputs, 'initialSearch' | 'onClearSearch'>;

export function ProductsSection({ initialSearch, onClearSearch }: ProductsSectionProps): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = PRODUCT_TEXTS[lang];
  const [products, setProducts] = useState<readonly ProductRow[]>([]);
  const [search, setSearch] = useState(initialSearch);
  const [formOpen, setFormOpen] = useState(false);
  const [form, setForm] = useState<ProductForm>(EMPTY_FORM);
  const [editTarget, setEditTarget] = useState<ProductRow | null>(null);
  const [banner, setBanner] = useState('');
  const [saving, setSaving] = useState(false);
  const [details, setDetails] = useState<ProductRow | null>(null);
  const [pendingDelete, setPendingDelete] = useState<ProductRow | null>(null);

  // Only the newest load may replace the rows, so a slow earlier read never overwrites a later one.
  const loadSequence = useRef(0);
  const load = useCallback(async () => {
    const sequence = ++loadSequence.current;
    try {
      const rows = await listProducts();
      if (sequence === loadSequence.current) setProducts(rows);
    } catch (failure) {
      // The list keeps the rows it showed.
      console.error('Failed to fetch products:', failure);
    }
  }, []);

  useEffect(() => {
    void load();
  }, [load]);

  // A scan or the palette hands over a search text. It is taken and then given back to the shell, so the
  // same code scanned again later is a new value that replaces whatever the user typed meanwhile.
  const clearSearch = useRef(onClearSearch);
  clearSearch.current = onClearSearch;
  useEffect(() => {
    if (initialSearch === '') return;
    setSearch(initialSearch);
    clearSearch.current();
  }, [initialSearch]);

  const openCreation = () => {
    setEditTarget(null);
    setForm(creationForm(ids.defaultProductSku()));
    setBanner('');
    setFormOpen(true);
  };
  const openEdit = (product: ProductRow) => {
    setDetails(null);
    setEditTarget(product);
    setForm(editForm(product));
    setBanner('');
    setFormOpen(true);
  };

  const save = async () => {
    const check = valuesFrom(form);
    if (!check.ok) {
      setBanner(t.productSkuRequired);
      return;
    }
    setSaving(true);
    try {
      if (editTarget !== null) await updateProduct(editTarget.id, check.values);
      else await createProduct(ids.productId(), currentWorkspaceId(), check.values);
    } catch (failure) {
      // The form stays open with everything typed.
      setBanner(errorText(failure) || t.productSaveError);
      return;
    } finally {
      setSaving(false);
    }
    await load();
    setFormOpen(false);
    setEditTarget(null);
    setForm(EMPTY_FORM);
  };

  const confirmDelete = async (product: ProductRow) => {
    setPendingDelete(null);
    try {
      await deleteProduct(product.id);
    } catch (failure) {
      console.error('Failed to delete product:', failure);
      return;
    }
    await load();
  };

  if (formOpen) {
    return (
      <div class="md-screen products-screen">
        <ProductFormView
          form={form}
          editing={editTarget !== null}
          banner={banner}
          saving={saving}
          onChange={setForm}
          onSubmit={() => void save()}
          onClose={() => setFormOpen(false)}
        />
      </div>
    );
  }

  const shown = filterProducts(products, search);
  return (
    <div class="md-screen products-screen">
      <div class="md-header">
        <div>
          <h2 class="md-title">{t.navProducts}</h2>
          <p class="md-subtitle">{t.navProductsSubtitle}</p>
        </div>
        <button type="button" class="widget-button widget-button-primary" onClick={openCreation}>
          {`+ ${t.addOfflineProduct}`}
        </button>
      </div>
      <div class="md-toolbar">
        <input
          class="md-input md-search"
          type="search"
          aria-label={texts.searchPlaceholder}
          placeholder={texts.searchPlaceholder}
          value={search}
          onInput={(event) => setSearch(event.currentTarget.value)}
        />
        <button type="button" class="widget-button" onClick={() => void load()}>
          {t.retry}
        </button>
      </div>
      <div class="md-table-frame">
        <table class="md-table">
          <thead>
            <tr>
              <th>SKU</th>
              <th>{t.itemDescription}</th>
              <th>{t.unitPrice}</th>
              <th>{t.vatLabel}</th>
              <th>Stock</th>
              <th>{t.statusLabel}</th>
              <th>Actions</th>
            </tr>
          </thead>
          <tbody>
            {shown.length === 0 ? (
              <tr>
                <td class="md-empty" colSpan={7}>
                  {texts.noProducts}
                </td>
              </tr>
            ) : (
              shown.map((product) => (
                <tr key={product.id} data-product-id={product.id}>
                  <td class="product-sku">{product.sku}</td>
                  <td>{product.designation}</td>
                  <td>{priceText(product.base_price_ht)}</td>
                  <td>{vatPercentText(product.vat_rate)}</td>
                  <td>{stockText(product, t.unitUnits)}</td>
                  <td>
                    <ActiveBadge active={Boolean(product.is_active)} />
                  </td>
                  <td>
                    <RowActionsMenu
                      items={[
                        {
                          label: label(t, 'viewDetails', 'Voir les détails'),
                          onSelect: () => setDetails(product),
                        },
                        { label: label(t, 'editLabel', 'Modifier'), onSelect: () => openEdit(product) },
                        {
                          label: label(t, 'deleteLabel', 'Supprimer'),
                          danger: true,
                          onSelect: () => setPendingDelete(product),
                        },
                      ]}
                    />
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      <ProductDetails product={details} onEdit={openEdit} onClose={() => setDetails(null)} />
      <ConfirmDialog
        open={pendingDelete !== null}
        title={texts.deleteTitle}
        message={texts.deleteMessage(pendingDelete?.designation ?? '')}
        cancelLabel={texts.deleteCancel}
        confirmLabel={texts.deleteConfirm}
        danger
        onCancel={() => setPendingDelete(null)}
        onConfirm={() => {
          if (pendingDelete !== null) void confirmDelete(pendingDelete);
        }}
      />
    </div>
  );
}
