// The product catalogue: the list with its search, the details panel, the creation and edit form, and
// the soft deletion.

import './products.css';

import type { JSX } from 'preact';
import { useState } from 'preact/hooks';

import { saveFailureText } from '../../common/saveFailure';
import { currentWorkspaceId } from '../../data/attribution';
import { ids } from '../../data/ids';
import { useLanguage } from '../../i18n/language';
import { type IntentInputs, useSectionIntent } from '../../shell/intents';
import { RowActionsMenu } from '../../widgets/RowActionsMenu';
import { madText, percentText } from '../../common/format';
import { ConfirmDelete } from '../../common/ConfirmDelete';
import { ListScreenFrame, windowedTable } from '../../common/ListScreenFrame';
import { recordActions } from '../../common/rowActions';
import { useFormFace } from '../../common/useFormFace';
import { useWindowedList, type WindowedSource } from '../../common/useWindowedList';
import { useRowDeletion } from '../../common/useRowDeletion';
import { stockText } from './display';
import { ProductActiveBadge, ProductDetails } from './ProductDetails';
import { creationForm, editForm, EMPTY_FORM, valuesFrom } from './productForm';
import { ProductFormView } from './ProductFormView';
import {
  countProducts,
  createProduct,
  deleteProduct,
  type ProductRow,
  productsPage,
  updateProduct,
} from './queries';
import { PRODUCT_TEXTS } from './texts';

export type ProductsSectionProps = IntentInputs;

const emptyForm = () => EMPTY_FORM;

const PRODUCT_SOURCE: WindowedSource<ProductRow> = { count: countProducts, page: productsPage };

export function ProductsSection(inputs: ProductsSectionProps): JSX.Element {
  const { lang, t } = useLanguage();
  const texts = PRODUCT_TEXTS[lang];
  const [search, setSearch] = useState('');
  // The catalogue may hold tens of thousands of products: the database filters, the table reads pages.
  const list = useWindowedList(PRODUCT_SOURCE, search, 'Failed to fetch products:');
  const form = useFormFace(emptyForm, list.reload);
  const deletion = useRowDeletion(
    (product: ProductRow) => deleteProduct(product.id),
    'Failed to delete product:',
    list.reload,
  );
  const [editTarget, setEditTarget] = useState<ProductRow | null>(null);
  const [details, setDetails] = useState<ProductRow | null>(null);

  // A scan or the palette hands over a search text; it replaces whatever the user typed meanwhile.
  useSectionIntent(inputs, (intent) => {
    if (intent.kind === 'search') setSearch(intent.text);
  });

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
      table={{
        ...windowedTable(list),
        columns: [
          { header: 'SKU', width: '15%' },
          { header: t.itemDescription, width: '28%' },
          { header: t.unitPrice, width: '13%', numeric: true },
          { header: t.vatLabel, width: '11%', numeric: true },
          { header: 'Stock', width: '12%', numeric: true },
          { header: t.statusLabel, width: '12%' },
          { header: 'Actions', width: '9%' },
        ],
        rowKey: (product) => product.id,
        rowAttributes: (product) => ({ 'data-product-id': product.id }),
        onActivate: setDetails,
        renderCells: (product) => (
          <>
            <td class="product-sku">{product.sku}</td>
            <td>{product.designation}</td>
            <td class="is-numeric">{madText(product.base_price_ht, 'before')}</td>
            <td class="is-numeric">{percentText(product.vat_rate, 0)}</td>
            <td class="is-numeric">{stockText(product, t.unitUnits)}</td>
            <td>
              <ProductActiveBadge product={product} />
            </td>
            <td>
              <RowActionsMenu
                items={recordActions(t, {
                  view: () => setDetails(product),
                  edit: () => openEdit(product),
                  remove: () => deletion.ask(product),
                })}
              />
            </td>
          </>
        ),
      }}
      emptyText={texts.noProducts}
    >
      <ProductDetails product={details} onEdit={openEdit} onClose={() => setDetails(null)} />
      <ConfirmDelete
        deletion={deletion}
        title={texts.deleteTitle}
        message={(product) => texts.deleteMessage(product.designation)}
        confirmLabel={texts.deleteConfirm}
        cancelLabel={texts.deleteCancel}
      />
    </ListScreenFrame>
  );
}
