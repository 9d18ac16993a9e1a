// A small trend curve: the smooth line, a fading fill under it and a pulsing dot on the latest value. With
// fewer than two values there is no curve, only a dashed box saying so.

import type { JSX } from 'preact';
import { useId } from 'preact/hooks';

import { DEFAULT_SPARKLINE_BOX, type SparklineBox, sparklineShape } from './sparklinePath';

export function Sparkline(props: {
  values: readonly number[];
  box?: SparklineBox;
  strokeWidth?: number;
  noDataText: string;
}): JSX.Element {
  const box = props.box ?? DEFAULT_SPARKLINE_BOX;
  const gradient = `sparkline-fill-${useId()}`;
  const shape = sparklineShape(props.values, box);
  if (shape === null) {
    return (
      <div class="sparkline-empty" style={{ width: `${box.width}px`, height: `${box.height}px` }}>
        {props.noDataText}
      </div>
    );
  }
  return (
    <svg
      class="sparkline"
      width={box.width}
      height={box.height}
      viewBox={`0 0 ${box.width} ${box.height}`}
      aria-hidden="true"
    >
      <defs>
        <linearGradient id={gradient} x1="0" y1="0" x2="0" y2="1">
          <stop offset="0%" stop-color="var(--color-accent)" stop-opacity="0.25" />
          <stop offset="100%" stop-color="var(--color-accent)" stop-opacity="0" />
        </linearGradient>
      </defs>
      <path d={shape.area} fill={`url(#${gradient})`} stroke="none" />
      <path
        d={shape.line}
        fill="none"
        stroke="var(--color-accent)"
        stroke-width={props.strokeWidth ?? 2}
        stroke-linecap="round"
        stroke-linejoin="round"
      />
      <circle class="sparkline-dot" cx={shape.last.x} cy={shape.last.y} r={2.5} />
    </svg>
  );
}
