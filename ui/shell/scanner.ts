// Keyboard-wedge barcode scanners "type" a code as a burst of key presses followed by Enter, far faster
// than a person types. This detector watches every key press of the window before any element sees it,
// recognises such bursts and announces them as one window event, so a form can add a line for the code
// while a stray Enter from the scanner never submits whatever field happened to have the focus.

/** The window event that carries a scanned code. */
export const BARCODE_SCANNED_EVENT = 'barcode-scanned';

export interface BarcodeScannedDetail {
  /** The scanned characters, white space trimmed at both ends. */
  barcode: string;
}

/** Presses further apart than this cannot come from a scanner: the buffer starts over. */
export const MAX_SCAN_GAP_MS = 35;
/** Fewer buffered characters than this before Enter are an ordinary Enter, not a scan. */
export const MIN_SCAN_LENGTH = 3;

declare global {
  interface WindowEventMap {
    [BARCODE_SCANNED_EVENT]: CustomEvent<BarcodeScannedDetail>;
  }
}

/**
 * Starts watching `target`'s key presses and returns the function that stops it. `timeOf` gives a press's
 * time in milliseconds: by default the key event's own time stamp, taken when the key arrived, because on
 * a busy or slow machine the page may handle a scanner's presses 50–100 ms apart although they came a few
 * milliseconds apart. Tests pass their own clock.
 */
export function installScannerDetector(
  target: Window = window,
  timeOf: (event: KeyboardEvent) => number = (event) => event.timeStamp,
): () => void {
  let buffer = '';
  let lastCountedPress = 0;

  const onKeyDown = (event: KeyboardEvent) => {
    // Shortcuts are never part of a code.
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    // Shift (pressed by scanners for upper-case letters), Tab, arrows, function keys: not characters. They
    // neither enter the buffer nor count as a press, so they cannot split a burst.
    if (event.key.length > 1 && event.key !== 'Enter') return;

    const at = timeOf(event);
    const gap = at - lastCountedPress;
    lastCountedPress = at;

    if (event.key === 'Enter') {
      const scanned = buffer;
      buffer = '';
      // A scanner's Enter may come after a pause of its own, so Enter has no timing condition.
      if (scanned.length < MIN_SCAN_LENGTH) return;
      event.preventDefault();
      event.stopPropagation();
      event.stopImmediatePropagation();
      const detail: BarcodeScannedDetail = { barcode: scanned.trim() };
      target.dispatchEvent(new CustomEvent(BARCODE_SCANNED_EVENT, { detail }));
      return;
    }

    // The character itself goes on to the focused field: the detector only listens.
    if (buffer !== '' && gap > MAX_SCAN_GAP_MS) buffer = '';
    buffer += event.key;
  };

  target.addEventListener('keydown', onKeyDown, true);
  return () => target.removeEventListener('keydown', onKeyDown, true);
}
