// Where a popover opens: fixed coordinates next to its anchor, so no scrolling or clipping ancestor can hide
// it. It opens below the anchor unless less than `minRoomBelow` pixels remain below and more room is above.

/** The 250-pixel rule of the searchable select: with less room below, the list would be cut short. */
export const MIN_ROOM_BELOW = 250;

const GAP = 4;
const MARGIN = 8;

export interface AnchorRect {
  top: number;
  bottom: number;
  left: number;
  right: number;
  width: number;
}

export interface PlacementOptions {
  /** 'start': left edges aligned (default); 'end': right edges aligned. */
  align?: 'start' | 'end';
  minRoomBelow?: number;
  /** Give the popover at least the anchor's width (default true for 'start'). */
  matchWidth?: boolean;
  /** The popover's expected width, to keep a start-aligned popover inside the window. */
  width?: number;
}

export interface Placement {
  above: boolean;
  /** Inline style for an element positioned `fixed` by its class. */
  style: Record<string, string>;
}

/** True when the popover must open above the anchor. */
export function opensAbove(
  anchor: AnchorRect,
  viewportHeight: number,
  minRoomBelow = MIN_ROOM_BELOW,
): boolean {
  const below = viewportHeight - anchor.bottom;
  return below < minRoomBelow && anchor.top > below;
}

/** Fixed coordinates of a popover for an anchor in a viewport of the given size. */
export function placePopover(
  anchor: AnchorRect,
  viewport: { width: number; height: number },
  options: PlacementOptions = {},
): Placement {
  const align = options.align ?? 'start';
  const above = opensAbove(anchor, viewport.height, options.minRoomBelow);
  const style: Record<string, string> = {};
  if (above) {
    style.bottom = `${viewport.height - anchor.top + GAP}px`;
    style.maxHeight = `${Math.max(anchor.top - GAP - MARGIN, 0)}px`;
  } else {
    style.top = `${anchor.bottom + GAP}px`;
    style.maxHeight = `${Math.max(viewport.height - anchor.bottom - GAP - MARGIN, 0)}px`;
  }
  if (align === 'end') {
    style.right = `${Math.max(viewport.width - anchor.right, MARGIN)}px`;
  } else {
    const width = Math.max(options.width ?? 0, anchor.width);
    style.left = `${Math.max(Math.min(anchor.left, viewport.width - width - MARGIN), MARGIN)}px`;
  }
  if (options.matchWidth ?? align === 'start') style.minWidth = `${anchor.width}px`;
  return { above, style };
}

/** Placement for an anchor element in the current window. */
export function placeNextTo(anchor: Element, options?: PlacementOptions): Placement {
  return placePopover(
    anchor.getBoundingClientRect(),
    { width: window.innerWidth, height: window.innerHeight },
    options,
  );
}
