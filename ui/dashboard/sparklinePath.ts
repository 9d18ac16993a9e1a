// The geometry of the counters' trend curves: a smooth line through the values, scaled into a small box
// with a margin so the stroke and the end dot are never cut, and the area under it for the fill.

export interface SparklineBox {
  width: number;
  height: number;
}

export const DEFAULT_SPARKLINE_BOX: SparklineBox = { width: 120, height: 40 };
/** The counters' curves. */
export const COUNTER_SPARKLINE_BOX: SparklineBox = { width: 100, height: 32 };

export interface Point {
  x: number;
  y: number;
}

export interface SparklineShape {
  /** The line, as SVG path data. */
  line: string;
  /** The line closed down to the bottom edge, for the fill. */
  area: string;
  /** Where the end dot goes. */
  last: Point;
}

/** The factors of the curve a card draws when it has fewer than two days of history. */
const MADE_UP_FACTORS = [0.6, 0.85, 0.7, 0.9, 0.8, 0.95, 1];

/**
 * The values a counter card draws: its history when it has at least two days, else a made-up rising curve
 * ending at the counter's value (flat at zero for an empty table).
 */
export function cardSeries(history: readonly number[], value: number): number[] {
  if (history.length >= 2) return [...history];
  return MADE_UP_FACTORS.map((factor) => factor * value);
}

/** The points of `values` in `box`: lowest at 4 px above the bottom, highest 4 px below the top. */
export function sparklinePoints(values: readonly number[], box: SparklineBox): Point[] {
  const n = values.length;
  const lowest = Math.min(...values);
  const highest = Math.max(...values);
  const range = highest === lowest ? 1 : highest - lowest;
  return values.map((value, i) => ({
    x: (i / (n - 1)) * (box.width - 4) + 2,
    y: box.height - ((value - lowest) / range) * (box.height - 8) - 4,
  }));
}

// Two decimals are finer than a pixel; fewer characters keep the markup small and the tests readable.
const num = (value: number) => String(Math.round(value * 100) / 100);

/**
 * The line and area through `values` (at least two): neighbours joined by cubic curves whose control
 * points sit at one and two thirds of the way across, at the height of the left and the right point.
 * Null for fewer than two values, which have no curve.
 */
export function sparklineShape(
  values: readonly number[],
  box: SparklineBox = DEFAULT_SPARKLINE_BOX,
): SparklineShape | null {
  if (values.length < 2) return null;
  const points = sparklinePoints(values, box);
  const first = points[0] as Point;
  const last = points[points.length - 1] as Point;
  let line = `M${num(first.x)} ${num(first.y)}`;
  for (let i = 1; i < points.length; i++) {
    const from = points[i - 1] as Point;
    const to = points[i] as Point;
    const step = (to.x - from.x) / 3;
    line += ` C${num(from.x + step)} ${num(from.y)} ${num(from.x + 2 * step)} ${num(to.y)} ${num(to.x)} ${num(to.y)}`;
  }
  const area = `${line} L${num(last.x)} ${num(box.height)} L${num(first.x)} ${num(box.height)} Z`;
  return { line, area, last };
}
