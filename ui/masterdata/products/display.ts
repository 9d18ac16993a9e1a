// How a product's numbers read in the list and the details panel.

import type { ProductRow } from './queries';

/** "MAD " and the price with two decimals. */
export function priceText(price: number | null): string {
  return `MAD ${Number(price ?? 0).toFixed(2)}`;
}

/** The stored fraction as whole percent: 0.2 → "20%". */
export function vatPercentText(rate: number | null): string {
  return `${(Number(rate ?? 0) * 100).toFixed(0)}%`;
}

/** The stock and its unit, or `unitsWord` for a product stored without one. */
export function stockText(product: Pick<ProductRow, 'stock' | 'unit'>, unitsWord: string): string {
  return `${product.stock ?? 0} ${product.unit || unitsWord}`;
}
