// The one rule for closing layers: a popover closes on a mouse press outside it, a scroll outside it, a
// window resize (its fixed coordinates would be stale) and Escape; a modal (dialog, side panel) only on
// Escape, its backdrop handles presses. Escape goes to the most recently opened layer only, so Escape in a
// select inside a side panel closes the select and leaves the panel open.

import type { RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

export type DismissReason = 'outside-press' | 'outside-scroll' | 'resize' | 'escape';

export type LayerKind = 'popover' | 'modal';

// Open layers, oldest first. Only the last one answers Escape.
const layers: object[] = [];

/**
 * While `open`, calls `onDismiss(reason)` when the layer should close. `inside` are the elements that belong
 * to the layer (its trigger and its content): presses and scrolls within them do not count as outside.
 */
export function useDismiss(
  open: boolean,
  inside: readonly RefObject<Element | null>[],
  onDismiss: (reason: DismissReason) => void,
  kind: LayerKind = 'popover',
): void {
  // The latest values, so that the listeners need not be replaced on every render.
  const latest = useRef({ inside, onDismiss });
  latest.current = { inside, onDismiss };

  useEffect(() => {
    if (!open) return undefined;
    const layer = {};
    layers.push(layer);

    const isInside = (target: EventTarget | null) =>
      target instanceof Node && latest.current.inside.some((ref) => ref.current?.contains(target) ?? false);
    const onPress = (event: MouseEvent) => {
      if (!isInside(event.target)) latest.current.onDismiss('outside-press');
    };
    const onScroll = (event: Event) => {
      if (!isInside(event.target)) latest.current.onDismiss('outside-scroll');
    };
    const onResize = () => latest.current.onDismiss('resize');
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented || layers[layers.length - 1] !== layer) return;
      event.preventDefault();
      latest.current.onDismiss('escape');
    };

    // On the window, the end of every key's path: it also sees keys sent to the window itself, as the
    // palette's own key handling does, so a layer there is dismissed by the same Escape.
    window.addEventListener('keydown', onKeyDown);
    if (kind === 'popover') {
      // Capture: scroll events do not bubble, and a press handler deeper down may stop propagation.
      document.addEventListener('mousedown', onPress, true);
      document.addEventListener('scroll', onScroll, true);
      window.addEventListener('resize', onResize);
    }
    return () => {
      window.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('mousedown', onPress, true);
      document.removeEventListener('scroll', onScroll, true);
      window.removeEventListener('resize', onResize);
      const index = layers.indexOf(layer);
      if (index >= 0) layers.splice(index, 1);
    };
  }, [open, kind]);
}
