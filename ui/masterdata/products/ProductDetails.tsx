// The details panel of one product, sliding in over the list.

import type { JSX } from 'preact';

import { useLanguage } from '../../i18n/language';
import { initialOf } from '../../widgets/initial';
import { SidePanel } from '../../widgets/SidePanel';
import { ActiveBadge } from '../../common/ActiveBadge';
import { madText, percentText } from '../../common/format';
import { stockText } from './display';
import type { ProductRow } from './queries';

/** A product's active flag as its badge, in the list and the panel. */
export function ProductActiveBadge({ product }: { product: Pick<ProductRow, 'is_active'> }): JSX.Element {
  const { t } = useLanguage();
  return (
    <ActiveBadge
      active={Boolean(product.is_active)}
      activeLabel={t.productActive}
      inactiveLabel={t.productInactive}
    />
  );
}

export interface ProductDetailsProps {
  product: ProductRow | null;
  onEdit: (product: ProductRow) => void;
  onClose: () => void;
}

export function ProductDetails({ product, onEdit, onClose }: ProductDetailsProps): JSX.Element | null {
  const { t } = useLanguage();
  if (product === null) return null;
  const active = Boolean(product.is_active);
  const boxes: [string, JSX.Element | string][] = [
    [t.unitPriceHt, madText(product.base_price_ht, 'before')],
    [t.vatLabel, percentText(product.vat_rate, 0)],
    [t.stockLevel, stockText(product, t.unitUnits)],
    [t.statusLabel, active ? t.productActive : t.productInactive],
  ];
  return (
    <SidePanel open title={product.designation} onClose={onClose} closeLabel={t.closeLabel}>
      <div class="product-details">
        <div class="product-details-head">
          <span class="product-initial" aria-hidden="true">
            {initialOf(product.sku, '')}
          </span>
          <div>
            <p class="product-details-name">{product.designation}</p>
            <ProductActiveBadge product={product} />
          </div>
        </div>
        <section>
          <h3 class="product-details-section">{t.generalProductInfo}</h3>
          <dl class="product-details-pairs">
            <dt>SKU / Code:</dt>
            <dd>{product.sku}</dd>
            <dt>{t.designationLabelCol}</dt>
            <dd>{product.designation}</dd>
          </dl>
        </section>
        <section>
          <h3 class="product-details-section">{t.priceStock}</h3>
          <div class="product-details-boxes">
            {boxes.map(([heading, value]) => (
              <div key={heading} class="product-details-box">
                <span class="product-details-box-label">{heading}</span>
                <span class="product-details-box-value">{value}</span>
              </div>
            ))}
          </div>
        </section>
        <div class="ui-form-actions">
          <button type="button" class="widget-button widget-button-primary" onClick={() => onEdit(product)}>
            {t.editProductDetails}
          </button>
          <button type="button" class="widget-button" onClick={onClose}>
            {t.closeLabel}
          </button>
        </div>
      </div>
    </SidePanel>
  );
}
