// The product form's fields (creation or edit). It only shows and edits the typed texts; saving is the
// screen's.

import type { JSX } from 'preact';
import { useId } from 'preact/hooks';

import { useLanguage } from '../../i18n/language';
import { SearchableSelect } from '../../widgets/SearchableSelect';
import { FormFrame } from '../../common/FormFrame';
import { type ProductForm, VAT_CHOICES } from './productForm';
import { FIELD_PLACEHOLDERS } from './texts';

export interface ProductFormViewProps {
  form: ProductForm;
  editing: boolean;
  banner: string;
  saving: boolean;
  onChange: (form: ProductForm) => void;
  onSubmit: () => void;
  onClose: () => void;
}

/** A field holding 0 empties on focus so the user types over it; any other value is selected. */
function clearZeroOrSelect(event: FocusEvent, clear: () => void): void {
  const input = event.currentTarget as HTMLInputElement;
  if (input.value !== '' && Number(input.value) === 0) clear();
  else input.select();
}

export function ProductFormView(props: ProductFormViewProps): JSX.Element {
  const { form, editing, onChange } = props;
  const { t } = useLanguage();
  const id = useId();
  const set = (changes: Partial<ProductForm>) => onChange({ ...form, ...changes });
  const typed = (field: keyof ProductForm) => (event: Event) =>
    set({ [field]: (event.currentTarget as HTMLInputElement).value });

  return (
    <FormFrame
      kind="product"
      title={editing ? t.editOfflineProduct : t.addNewProduct}
      banner={props.banner}
      saving={props.saving}
      cancelLabel={t.cancelLabel}
      submitLabel={editing ? t.saveChanges : t.saveOfflineProduct}
      onSubmit={props.onSubmit}
      onClose={props.onClose}
    >
      <label class="ui-field">
        {t.skuItemCode}
        <input
          class="ui-input"
          name="sku"
          type="text"
          required
          placeholder={FIELD_PLACEHOLDERS.sku}
          value={form.sku}
          onInput={typed('sku')}
        />
      </label>
      <label class="ui-field">
        {t.designationDescription}
        <input
          class="ui-input"
          name="designation"
          type="text"
          required
          placeholder={FIELD_PLACEHOLDERS.designation}
          value={form.designation}
          onInput={typed('designation')}
        />
      </label>
      <label class="ui-field">
        {t.basePriceHt}
        <input
          class="ui-input"
          name="price"
          type="number"
          step="0.01"
          required
          placeholder={FIELD_PLACEHOLDERS.price}
          value={form.price}
          onInput={typed('price')}
          onFocus={(event) => clearZeroOrSelect(event, () => set({ price: '' }))}
        />
      </label>
      <div class="ui-field">
        <label for={`${id}-vat`}>{t.vatRatePercent}</label>
        <SearchableSelect
          id={`${id}-vat`}
          options={VAT_CHOICES.map((choice) => ({ value: choice.value, label: t[choice.labelKey] }))}
          value={form.vat}
          onChange={(vat) => set({ vat })}
        />
      </div>
      <label class="ui-field">
        {t.unitLabel}
        <input
          class="ui-input"
          name="unit"
          type="text"
          placeholder={FIELD_PLACEHOLDERS.unit}
          value={form.unit}
          onInput={typed('unit')}
        />
      </label>
      <label class="ui-field">
        {t.initialStockQty}
        <input
          class="ui-input"
          name="stock"
          type="number"
          // Any step: a fractional entry is accepted and keeps its whole part on saving.
          step="any"
          placeholder={FIELD_PLACEHOLDERS.stock}
          value={form.stock}
          onInput={typed('stock')}
          onFocus={(event) => clearZeroOrSelect(event, () => set({ stock: '' }))}
        />
      </label>
    </FormFrame>
  );
}
