// What a modal layer (confirm dialog, side panel) does besides drawing itself: Escape closes it (through
// useDismiss), a click on the dimmed backdrop closes it, focus moves to `initialFocus` when it opens, stays
// inside it on Tab, and returns to the element that had it when it closes.

import type { RefObject } from 'preact';
import { useEffect, useRef } from 'preact/hooks';

import { useDismiss } from './useDismiss';

const FOCUSABLE =
  'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

export interface ModalHandlers {
  /** Spread on the backdrop element. */
  backdrop: { onMouseDown: (event: MouseEvent) => void; onClick: (event: MouseEvent) => void };
  /** Put on the modal's own element: keeps Tab inside. */
  onKeyDown: (event: KeyboardEvent) => void;
}

export function useModal(
  open: boolean,
  container: RefObject<HTMLElement | null>,
  initialFocus: RefObject<HTMLElement | null>,
  onClose: () => void,
): ModalHandlers {
  useDismiss(open, [container], onClose, 'modal');

  useEffect(() => {
    if (!open) return undefined;
    const previous = document.activeElement;
    (initialFocus.current ?? container.current)?.focus({ preventScroll: true });
    return () => {
      if (previous instanceof HTMLElement && previous.isConnected) previous.focus({ preventScroll: true });
    };
  }, [open]);

  // A click closes only when it both started and ended on the backdrop itself: a text selection dragged
  // out of the dialog must not cancel it.
  const pressedOnBackdrop = useRef(false);
  return {
    backdrop: {
      onMouseDown: (event) => {
        pressedOnBackdrop.current = event.target === event.currentTarget;
      },
      onClick: (event) => {
        if (pressedOnBackdrop.current && event.target === event.currentTarget) onClose();
        pressedOnBackdrop.current = false;
      },
    },
    onKeyDown: (event) => {
      if (event.key !== 'Tab' || container.current === null) return;
      const focusable = Array.from(container.current.querySelectorAll<HTMLElement>(FOCUSABLE));
      const first = focusable[0];
      const last = focusable[focusable.length - 1];
      if (first === undefined || last === undefined) {
        event.preventDefault();
        return;
      }
      const active = document.activeElement;
      if (event.shiftKey && (active === first || !container.current.contains(active))) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || !container.current.contains(active))) {
        event.preventDefault();
        first.focus();
      }
    },
  };
}
