// The details panel of one product, sliding in over the list.

import type { JSX } from 'preact';

import { useLanguage } from '../../i18n/language';
import { SidePanel } from '../../widgets/SidePanel';
import { priceText, stockText, vatPercentText } from './display';
import type { ProductRow } from './queries';

export function ActiveBadge({ active }: { active: boolean }): JSX.Element {
  const { t } = useLanguage();
  return (
    <span class={`md-badge ${active ? 'md-badge-green' : 'md-badge-grey'}`}>
      {active ? t.productActive : t.productInactive}
    </span>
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
    [t.unitPriceHt, priceText(product.base_price_ht)],
    [t.vatLabel, vatPercentText(product.vat_rate)],
    [t.stockLevel, stockText(product, t.unitUnits)],
    [t.statusLabel, active ? t.productActive : t.productInactive],
  ];
  return (
    <SidePanel open title={product.designation} onClose={onClose} closeLabel={t.closeLabel}>
      <div class="product-details">
        <div class="product-details-head">
          <span class="product-initial" aria-hidden="true">
            {product.sku.charAt(0).toUpperCase()}
          </span>
          <div>
            <p class="product-details-name">{product.designation}</p>
            <ActiveBadge active={active} />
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
        <div class="md-form-actions">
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
