import { describe, expect, it } from 'vitest';

import { cardSeries, COUNTER_SPARKLINE_BOX, sparklinePoints, sparklineShape } from './sparklinePath';

describe('the sparkline path', () => {
  it('joins the points with cubic curves whose handles sit at one and two thirds across', () => {
    // Lowest at 4 px above the bottom, highest 4 px below the top, x from 2 to width − 2.
    expect(sparklineShape([1, 3, 2], COUNTER_SPARKLINE_BOX)).toEqual({
      line: 'M2 28 C18 28 34 4 50 4 C66 4 82 16 98 16',
      area: 'M2 28 C18 28 34 4 50 4 C66 4 82 16 98 16 L98 32 L2 32 Z',
      last: { x: 98, y: 16 },
    });
  });

  it('uses the 120 × 40 box by default', () => {
    expect(sparklineShape([5, 10])?.line).toBe('M2 36 C40.67 36 79.33 4 118 4');
  });

  it('draws equal values as a flat line at the bottom margin', () => {
    expect(sparklinePoints([0, 0, 0], COUNTER_SPARKLINE_BOX).map((point) => point.y)).toEqual([28, 28, 28]);
  });

  it('has no curve for fewer than two values', () => {
    expect(sparklineShape([])).toBeNull();
    expect(sparklineShape([4])).toBeNull();
  });
});

describe('what a counter card draws', () => {
  it.each([
    [[], 10, [6, 8.5, 7, 9, 8, 9.5, 10]],
    [[3], 20, [12, 17, 14, 18, 16, 19, 20]],
    [[], 0, [0, 0, 0, 0, 0, 0, 0]],
    [[2, 5], 40, [2, 5]],
  ])('history %j with value %i draws %j', (history, value, drawn) => {
    const series = cardSeries(history, value);
    expect(series).toHaveLength(drawn.length);
    series.forEach((point, i) => expect(point).toBeCloseTo(drawn[i] as number, 9));
  });
});
