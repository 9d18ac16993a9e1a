// Composes a receipt as raw thermal-printer commands. The printer receives these bytes unchanged, so each
// operation appends exactly its command and nothing else; the layout rules that depend on the paper
// (characters per line) live here and nowhere else.

import type { ReceiptWidth } from '../data/settings';

export type Alignment = 0 | 1 | 2; // left, centre, right

const ESC = 0x1b;
const GS = 0x1d;
const LINE_FEED = 0x0a;

// Print-mode byte for each text size: 1 double height, 2 double width, 3 both; anything else is normal.
const SIZE_MODES: Readonly<Record<number, number>> = { 1: 0x01, 2: 0x10, 3: 0x11 };

// Function 80 of the QR commands carries its data length in two bytes, after the three command bytes.
const QR_HEADER_BYTES = 3;
const QR_MAX_DATA_BYTES = 0xffff - QR_HEADER_BYTES;

const utf8 = new TextEncoder();

/** Characters of a text as the printer lays them out: code points, not UTF-16 units or bytes. */
function characterCount(text: string): number {
  return [...text].length;
}

function requireByte(value: number, what: string): number {
  // A Uint8Array would silently wrap 256 to 0 and turn a parameter into a different command.
  if (!Number.isInteger(value) || value < 0 || value > 0xff) {
    throw new RangeError(`${what} must be a whole number from 0 to 255, got ${value}`);
  }
  return value;
}

export class ReceiptBuilder {
  /** The paper width in millimetres; any requested width other than 58 prints as the common 80 mm roll. */
  readonly paperWidth: ReceiptWidth;
  /** Characters that fit on one line of the paper in the printer's normal font. */
  readonly charsPerLine: number;
  private readonly bytes: number[] = [];

  constructor(width: number = 80) {
    this.paperWidth = width === 58 ? 58 : 80;
    this.charsPerLine = this.paperWidth === 58 ? 32 : 48;
    this.init();
  }

  /** Resets the printer to its power-on modes. */
  init(): this {
    return this.push([ESC, 0x40]);
  }

  align(alignment: Alignment): this {
    return this.push([ESC, 0x61, requireByte(alignment, 'alignment')]);
  }

  /** 1 double height, 2 double width, 3 double width and height, any other value normal size. */
  size(size: number): this {
    return this.push([GS, 0x21, SIZE_MODES[size] ?? 0x00]);
  }

  /** Prints the buffer and feeds `lines` lines. */
  feed(lines: number = 1): this {
    return this.push([ESC, 0x64, requireByte(lines, 'feed lines')]);
  }

  text(text: string): this {
    return this.push(utf8.encode(text));
  }

  line(text: string): this {
    return this.text(text).push([LINE_FEED]);
  }

  divider(): this {
    return this.line('-'.repeat(this.charsPerLine));
  }

  raw(bytes: ArrayLike<number>): this {
    return this.push(Array.from(bytes, (value) => requireByte(value, 'raw byte')));
  }

  /** Feeds to the cutting position and makes a partial cut. */
  cut(): this {
    return this.push([GS, 0x56, 0x42, 0x00]);
  }

  /** A QR code (model 2, 6-dot modules, error correction L) holding the UTF-8 bytes of `text`. */
  qr(text: string): this {
    const data = utf8.encode(text);
    if (data.length > QR_MAX_DATA_BYTES) {
      // The length field would wrap and the printer would read the rest of the data as commands.
      throw new RangeError(`QR data of ${data.length} bytes exceeds the ${QR_MAX_DATA_BYTES}-byte limit`);
    }
    const length = data.length + QR_HEADER_BYTES;
    return this.push([GS, 0x28, 0x6b, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00])
      .push([GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, 0x06])
      .push([GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x44, 0x30])
      .push([GS, 0x28, 0x6b, length % 256, Math.floor(length / 256) % 256, 0x31, 0x50, 0x30])
      .push(data)
      .push([GS, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x51, 0x30]);
  }

  /**
   * `left` and `right` on one line, `right` flush with the right edge. When they do not fit with at
   * least one space between them, `left` gets its own line and `right` goes right-aligned on the next.
   */
  row(left: string, right: string): this {
    const rightLength = characterCount(right);
    const gap = this.charsPerLine - (characterCount(left) + rightLength);
    if (gap > 0) return this.line(left + ' '.repeat(gap) + right);
    return this.line(left).line(' '.repeat(Math.max(0, this.charsPerLine - rightLength)) + right);
  }

  /** The bytes so far, as a copy: later operations do not change a built receipt. */
  build(): Uint8Array {
    return Uint8Array.from(this.bytes);
  }

  // Appends one by one rather than by spreading: a long text or QR payload would overflow the call stack.
  private push(values: Iterable<number>): this {
    for (const value of values) this.bytes.push(value);
    return this;
  }
}
