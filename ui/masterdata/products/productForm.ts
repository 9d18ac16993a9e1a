// The product form as typed texts, and the one conversion from those texts to the values written.

import { DEFAULT_UNIT } from '../../common/units';
import type { DictionaryKey } from '../../i18n/language';
import type { ProductRow, ProductValues } from './queries';

export interface ProductForm {
  sku: string;
  designation: string;
  price: string;
  /** Whole percent as text: "20", "14", "10", "7", "0" (or a stored rate's rounding). */
  vat: string;
  unit: string;
  stock: string;
}

/** The five rates the picker offers, in whole percent. */
export const VAT_CHOICES: readonly { value: string; labelKey: DictionaryKey }[] = [
  { value: '20', labelKey: 'vatNormal' },
  { value: '14', labelKey: 'vatTransport' },
  { value: '10', labelKey: 'vatMedium' },
  { value: '7', labelKey: 'vatReduced' },
  { value: '0', labelKey: 'vatExempt' },
];

/** The fields after a save, and the base of a new product before its SKU proposal. */
export const EMPTY_FORM: ProductForm = {
  sku: '',
  designation: '',
  price: '',
  vat: '20',
  unit: DEFAULT_UNIT,
  stock: '0',
};

/** A new product: the defaults with `proposedSku` ("PROD-" and six digits), which the user may change. */
export function creationForm(proposedSku: string): ProductForm {
  return { ...EMPTY_FORM, sku: proposedSku };
}

/** The form for editing `product`; a rate outside the five choices comes back as its whole percent. */
export function editForm(product: ProductRow): ProductForm {
  return {
    sku: product.sku,
    designation: product.designation,
    price: String(product.base_price_ht),
    vat: String(Math.round((product.vat_rate ?? 0) * 100)),
    unit: product.unit || DEFAULT_UNIT,
    stock: product.stock === null ? '' : String(product.stock),
  };
}

/** The typed stock as a whole number: 0 when empty or not a number, a fraction keeps its whole part. */
export function parseStock(text: string): number {
  const typed = Number(text.trim());
  if (!Number.isFinite(typed)) return 0;
  // `|| 0` turns the -0 of "-0.5" into 0.
  return Math.trunc(typed) || 0;
}

export type FormCheck = { ok: true; values: ProductValues } | { ok: false };

/** The values to write, or not ok when the SKU, the designation or the price is empty. */
export function valuesFrom(form: ProductForm): FormCheck {
  if (form.sku === '' || form.designation === '' || form.price === '') return { ok: false };
  return {
    ok: true,
    values: {
      sku: form.sku,
      designation: form.designation,
      basePriceHt: Number(form.price),
      vatRate: Number(form.vat) / 100,
      unit: form.unit,
      stock: parseStock(form.stock),
    },
  };
}
