// Where the row menu of the portfolio opens: under its button, or over it when the room under the button
// is less than the menu's height, which depends on how many moves the row's place offers; and never so far
// left or right that part of it leaves the window.

import type { AnchorRect, Placement } from '../widgets/placement';
import { depositStatusOf } from './model';

/** The menu's height by the row's place: three moves, two, or none or one, with the invoice entry. */
const MENU_HEIGHT: Readonly<Record<string, number>> = { PORTEFEUILLE: 165, REMIS_ENCAISSEMENT: 130 };
const OTHER_MENU_HEIGHT = 95;
/** The menu's width, and the least room it keeps from each side of the window. */
export const MENU_WIDTH = 192;
const EDGE = 10;
const GAP = 4;

export function menuHeight(depositStatus: string | null): number {
  return MENU_HEIGHT[depositStatusOf(depositStatus)] ?? OTHER_MENU_HEIGHT;
}

/** The menu of a row in `depositStatus` for a button at `anchor` in a window of `viewport`'s size. */
export function portfolioMenuPlacement(
  depositStatus: string | null,
  anchor: AnchorRect,
  viewport: { width: number; height: number },
): Placement {
  const above = viewport.height - anchor.bottom < menuHeight(depositStatus);
  // Right-aligned with its button, its left edge between 10 px and 202 px short of the right edge.
  const left = Math.max(EDGE, Math.min(anchor.right - MENU_WIDTH, viewport.width - MENU_WIDTH - EDGE));
  const style: Record<string, string> = { left: `${left}px`, width: `${MENU_WIDTH}px` };
  if (above) style.bottom = `${viewport.height - anchor.top + GAP}px`;
  else style.top = `${anchor.bottom + GAP}px`;
  return { above, style };
}
