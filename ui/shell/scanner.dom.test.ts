// @vitest-environment happy-dom
// The detector against real DOM dispatch: key presses are fired at a text field inside the page, so the
// detector only sees them first if it really listens while capturing on the window.

import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { BARCODE_SCANNED_EVENT, installScannerDetector, type BarcodeScannedDetail } from './scanner';

interface Press {
  key: string;
  /** Milliseconds since the previous press of the sequence. */
  after: number;
  modifier?: 'ctrlKey' | 'metaKey' | 'altKey';
}

/** `text` typed one character every `gap` ms, the first `gap` ms after the previous press. */
function typed(text: string, gap: number): Press[] {
  return [...text].map((key) => ({ key, after: gap }));
}

function enter(after = 10): Press {
  return { key: 'Enter', after };
}

interface Case {
  name: string;
  presses: Press[];
  scans: string[];
  /** For each plain Enter of the sequence, whether the detector took it away from the field. */
  entersCancelled: boolean[];
}

const cases: Case[] = [
  {
    name: 'a scanner burst becomes one scan and its Enter never reaches the field',
    presses: [...typed('ABC123', 8), enter()],
    scans: ['ABC123'],
    entersCancelled: [true],
  },
  {
    name: 'the same keys typed by hand are not a scan',
    presses: [...typed('ABC123', 120), enter(120)],
    scans: [],
    entersCancelled: [false],
  },
  {
    name: 'two characters are not a scan',
    presses: [...typed('AB', 5), enter(5)],
    scans: [],
    entersCancelled: [false],
  },
  {
    name: 'three characters are',
    presses: [...typed('ABC', 5), enter(5)],
    scans: ['ABC'],
    entersCancelled: [true],
  },
  {
    name: 'a gap of exactly the limit still belongs to the burst',
    presses: [...typed('XYZ', 35), enter(35)],
    scans: ['XYZ'],
    entersCancelled: [true],
  },
  {
    name: 'Enter has no timing condition',
    presses: [...typed('ABC', 5), enter(2_000)],
    scans: ['ABC'],
    entersCancelled: [true],
  },
  {
    name: 'Shift and other named keys inside a burst are neither characters nor presses',
    presses: [
      { key: 'a', after: 10 },
      { key: 'Shift', after: 10 },
      { key: 'B', after: 10 },
      { key: 'Tab', after: 10 },
      { key: 'c', after: 10 },
      enter(),
    ],
    scans: ['aBc'],
    entersCancelled: [true],
  },
  {
    // Were Shift counted as a press, D would arrive 20 ms after it and join the burst.
    name: 'Shift does not reset the gap: a slow press after it still starts over',
    presses: [
      ...typed('ABC', 10),
      { key: 'Shift', after: 20 },
      { key: 'D', after: 20 },
      ...typed('EF', 10),
      enter(),
    ],
    scans: ['DEF'],
    entersCancelled: [true],
  },
  {
    name: 'presses with Ctrl, Meta or Alt are ignored, Enter included',
    presses: [
      ...typed('AB', 10),
      { key: 'v', after: 5, modifier: 'ctrlKey' },
      { key: 'x', after: 5, modifier: 'metaKey' },
      { key: 'y', after: 5, modifier: 'altKey' },
      { key: 'Enter', after: 5, modifier: 'ctrlKey' },
      { key: 'C', after: 5 },
      enter(),
    ],
    scans: ['ABC'],
    entersCancelled: [true],
  },
  {
    name: 'white space around the code is trimmed, inside it is kept',
    presses: [...typed(' 61 1 ', 5), enter()],
    scans: ['61 1'],
    entersCancelled: [true],
  },
  {
    name: 'a short Enter empties the buffer, so what follows starts afresh',
    presses: [...typed('AB', 5), enter(5), ...typed('C', 5), enter(5)],
    scans: [],
    entersCancelled: [false, false],
  },
  {
    name: 'successive scans are separate',
    presses: [...typed('111', 5), enter(5), ...typed('222', 300), ...typed('333', 5), enter(5)],
    scans: ['111', '2333'],
    entersCancelled: [true, true],
  },
];

describe('scanner detector', () => {
  let clock: number;
  let field: HTMLInputElement;
  let scans: string[];
  let uninstall: () => void;
  const onScan = (event: CustomEvent<BarcodeScannedDetail>) => scans.push(event.detail.barcode);

  beforeEach(() => {
    clock = 1_000;
    scans = [];
    document.body.innerHTML = '<form><input type="text"></form>';
    field = document.querySelector('input')!;
    field.focus();
    window.addEventListener(BARCODE_SCANNED_EVENT, onScan);
    uninstall = installScannerDetector(window, () => clock);
  });

  afterEach(() => {
    uninstall();
    window.removeEventListener(BARCODE_SCANNED_EVENT, onScan);
  });

  /** Fires `presses` at the field; returns, per plain Enter, whether it was cancelled and kept from the field. */
  function play(presses: Press[]): { entersCancelled: boolean[]; charactersCancelled: number } {
    const entersCancelled: boolean[] = [];
    let charactersCancelled = 0;
    for (const press of presses) {
      clock += press.after;
      let reachedField = false;
      const mark = () => (reachedField = true);
      field.addEventListener('keydown', mark);
      const event = new KeyboardEvent('keydown', {
        key: press.key,
        bubbles: true,
        cancelable: true,
        ...(press.modifier ? { [press.modifier]: true } : {}),
      });
      field.dispatchEvent(event);
      field.removeEventListener('keydown', mark);
      if (press.key === 'Enter' && press.modifier === undefined) {
        expect(event.defaultPrevented).toBe(!reachedField);
        entersCancelled.push(event.defaultPrevented);
      } else if (event.defaultPrevented || !reachedField) {
        charactersCancelled += 1;
      }
    }
    return { entersCancelled, charactersCancelled };
  }

  it.each(cases)('$name', ({ presses, scans: expected, entersCancelled }) => {
    const outcome = play(presses);
    expect(scans).toEqual(expected);
    expect(outcome).toEqual({ entersCancelled, charactersCancelled: 0 });
  });

  it('stops listening once uninstalled', () => {
    uninstall();
    expect(play([...typed('ABC123', 5), enter()])).toEqual({
      entersCancelled: [false],
      charactersCancelled: 0,
    });
    expect(scans).toEqual([]);
  });
});
