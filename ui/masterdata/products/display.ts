// How a product's stock reads in the list and the details panel.

import type { ProductRow } from './queries';

/** The stock and its unit, or `unitsWord` for a product stored without one. */
export function stockText(product: Pick<ProductRow, 'stock' | 'unit'>, unitsWord: string): string {
  return `${product.stock ?? 0} ${product.unit || unitsWord}`;
}
