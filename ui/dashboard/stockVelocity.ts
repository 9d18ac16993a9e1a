// Which products run out soon: each article's sales of the last 30 days give a daily velocity, and a
// product whose stock lasts less than a week at that pace is listed, soonest empty first. A product out
// of stock that did not sell is listed too, with no days left.

/** Sales are averaged over this many days. */
export const VELOCITY_WINDOW_DAYS = 30;
/** A product is listed when its stock lasts fewer days than this. */
export const ALERT_HORIZON_DAYS = 7;

export interface StockAlert {
  sku: string;
  designation: string;
  stock: number;
  /** Units sold per day over the window; 0 for a product out of stock that did not sell. */
  dailyVelocity: number;
  /** Days until the stock is gone at that pace, to one decimal. */
  daysRemaining: number;
}

/** The quantity of one article sold in the window (lines of every document, deleted ones included). */
export interface SoldQuantity {
  sku: string | null;
  totalQty: number | null;
}

export interface StockedProduct {
  sku: string | null;
  designation: string;
  stock: number;
}

// Cutting to 12 significant digits first makes 2.45 (held as 2.4499999…) round as the 2.45 it stands for.
/** `value` to one decimal, a half at the second decimal going up: 2.45 → 2.5, 2.44 → 2.4. */
export function roundToTenth(value: number): number {
  return Math.floor(Number((value * 10).toPrecision(12)) + 0.5) / 10;
}

/** Units sold per day for each article code, from the window's totals; lines without a code count nowhere. */
export function dailyVelocities(sold: readonly SoldQuantity[]): Map<string, number> {
  const velocities = new Map<string, number>();
  for (const { sku, totalQty } of sold) {
    if (sku === null || sku === '') continue;
    velocities.set(sku, (totalQty ?? 0) / VELOCITY_WINDOW_DAYS);
  }
  return velocities;
}

/** The alerts of `products` (active, not deleted) at the pace of `sold`, soonest empty first. */
export function stockAlerts(
  products: readonly StockedProduct[],
  sold: readonly SoldQuantity[],
): StockAlert[] {
  const velocities = dailyVelocities(sold);
  const alerts: StockAlert[] = [];
  for (const product of products) {
    const velocity = velocities.get(product.sku ?? '') ?? 0;
    const base = { sku: product.sku ?? '', designation: product.designation, stock: product.stock };
    if (velocity > 0) {
      const days = product.stock / velocity;
      if (days < ALERT_HORIZON_DAYS) {
        alerts.push({ ...base, dailyVelocity: velocity, daysRemaining: roundToTenth(days) });
      }
    } else if (product.stock <= 0) {
      alerts.push({ ...base, dailyVelocity: 0, daysRemaining: 0 });
    }
  }
  // Array sort is stable: products due the same day keep the catalogue's order.
  return alerts.sort((a, b) => a.daysRemaining - b.daysRemaining);
}
