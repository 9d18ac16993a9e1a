// The product catalogue: the list with its search, the details panel, the creation and edit form, and
// the soft deletion.

import './products.css';

import type { JSX } from 'preact';
import { useEffect, useRef, useState } from 'preact/hooks';

import { saveFailureText } from '../../common/saveFailure';
import { currentWorkspaceId } from '../../data/attribution';
import { ids } from '../../data/ids';
import { label, useLanguage } from '../../i18n/language';
import type { SectionInputs } from '../../shell/SectionOutlet';
import { ConfirmDialog } from '../../widgets/ConfirmDialog';
import { RowActionsMenu } from '../../widgets/RowActionsMenu';
import { madText, percentText } from '../common/format';
import { ListScreenFrame } from '../common/ListScreenFrame';
import { useFormFace } from '../common/useFormFace';
import { useListScreen } from '../common/useListScreen';
import { useRowDeletion } from '../common/useRowDeletion';
import { stockText } from './display';
import { ProductActiveBadge, ProductDetails } from './ProductDetails';
import { creationForm, editForm, EMPTY_FORM, valuesFrom } from './productForm';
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

const emptyForm = () => EMPTY_FORM;

export function ProductsSection({ initialSearch, onClearSearch }: ProductsSectionProps): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = PRODUCT_TEXTS[lang];
  const list = useListScreen(listProducts, 'Failed to fetch products:');
  const form = useFormFace(emptyForm, list.reload);
  const deletion = useRowDeletion(
    (product: ProductRow) => deleteProduct(product.id),
    'Failed to delete product:',
    list.reload,
  );
  const [search, setSearch] = useState(initialSearch);
  const [editTarget, setEditTarget] = useState<ProductRow | null>(null);
  const [details, setDetails] = useState<ProductRow | null>(null);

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
    form.open(creationForm(ids.defaultProductSku()));
  };
  const openEdit = (product: ProductRow) => {
    setDetails(null);
    setEditTarget(product);
    form.open(editForm(product));
  };

  const save = () =>
    form.submit(async () => {
      const check = valuesFrom(form.draft);
      if (!check.ok) return t.productSkuRequired;
      try {
        if (editTarget !== null) await updateProduct(editTarget.id, check.values);
        else await createProduct(ids.productId(), currentWorkspaceId(), check.values);
      } catch (failure) {
        return saveFailureText(failure, t.productSaveError, 'sentenceAndCause');
      }
      return null;
    });

  return (
    <ListScreenFrame
      screen="products"
      form={
        form.isOpen ? (
          <ProductFormView
            form={form.draft}
            editing={editTarget !== null}
            banner={form.banner}
            saving={form.saving}
            onChange={form.setDraft}
            onSubmit={() => void save()}
            onClose={form.close}
          />
        ) : null
      }
      title={t.navProducts}
      subtitle={t.navProductsSubtitle}
      addLabel={t.addOfflineProduct}
      addAction="add-product"
      onAdd={openCreation}
      filter={search}
      filterPlaceholder={texts.searchPlaceholder}
      onFilter={setSearch}
      reloadLabel={t.retry}
      loading={list.loading}
      onReload={() => void list.reload()}
      columns={['SKU', t.itemDescription, t.unitPrice, t.vatLabel, 'Stock', t.statusLabel, 'Actions']}
      rows={filterProducts(list.rows, search)}
      renderRow={(product) => (
        <tr key={product.id} data-product-id={product.id}>
          <td class="product-sku">{product.sku}</td>
          <td>{product.designation}</td>
          <td>{madText(product.base_price_ht, 'before')}</td>
          <td>{percentText(product.vat_rate, 0)}</td>
          <td>{stockText(product, t.unitUnits)}</td>
          <td>
            <ProductActiveBadge product={product} />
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
                  onSelect: () => deletion.ask(product),
                },
              ]}
            />
          </td>
        </tr>
      )}
      emptyText={texts.noProducts}
    >
      <ProductDetails product={details} onEdit={openEdit} onClose={() => setDetails(null)} />
      <ConfirmDialog
        open={deletion.pending !== null}
        title={texts.deleteTitle}
        message={texts.deleteMessage(deletion.pending?.designation ?? '')}
        cancelLabel={texts.deleteCancel}
        confirmLabel={texts.deleteConfirm}
        danger
        onCancel={deletion.cancel}
        onConfirm={() => void deletion.confirm()}
      />
    </ListScreenFrame>
  );
}
