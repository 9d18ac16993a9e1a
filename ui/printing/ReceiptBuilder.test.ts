import { describe, expect, it } from 'vitest';

import { ReceiptBuilder } from './ReceiptBuilder';

const INIT = [0x1b, 0x40];
const LF = 0x0a;
const ascii = (text: string) => Array.from(text, (c) => c.charCodeAt(0));
const spaces = (n: number) => Array<number>(n).fill(0x20);
const hyphens = (n: number) => Array<number>(n).fill(0x2d);

// Each case gives the bytes appended after the builder's own reset.
const cases: {
  name: string;
  width?: number;
  compose: (b: ReceiptBuilder) => ReceiptBuilder;
  appended: number[];
}[] = [
  { name: 'a new builder holds only the reset', compose: (b) => b, appended: [] },
  { name: 'init resets again', compose: (b) => b.init(), appended: INIT },
  { name: 'align right', compose: (b) => b.align(2), appended: [0x1b, 0x61, 0x02] },
  { name: 'size 1 is double height', compose: (b) => b.size(1), appended: [0x1d, 0x21, 0x01] },
  { name: 'size 2 is double width', compose: (b) => b.size(2), appended: [0x1d, 0x21, 0x10] },
  { name: 'size 3 is double width and height', compose: (b) => b.size(3), appended: [0x1d, 0x21, 0x11] },
  { name: 'size 5 is normal', compose: (b) => b.size(5), appended: [0x1d, 0x21, 0x00] },
  { name: 'feed defaults to one line', compose: (b) => b.feed(), appended: [0x1b, 0x64, 0x01] },
  { name: 'feed 3', compose: (b) => b.feed(3), appended: [0x1b, 0x64, 0x03] },
  { name: 'cut is a partial cut after feeding', compose: (b) => b.cut(), appended: [0x1d, 0x56, 0x42, 0x00] },
  {
    name: 'raw bytes pass unchanged',
    compose: (b) => b.raw([0x00, 0xff, 0x1b]),
    appended: [0x00, 0xff, 0x1b],
  },
  { name: 'text adds no line feed', compose: (b) => b.text('ab'), appended: [0x61, 0x62] },
  {
    name: '"N°" is UTF-8 (C2 B0), ended by a line feed',
    compose: (b) => b.line('N°'),
    appended: [0x4e, 0xc2, 0xb0, LF],
  },
  { name: 'divider on 58 mm', width: 58, compose: (b) => b.divider(), appended: [...hyphens(32), LF] },
  { name: 'divider on 80 mm', width: 80, compose: (b) => b.divider(), appended: [...hyphens(48), LF] },
  {
    name: 'divider on another width is 80 mm',
    width: 57,
    compose: (b) => b.divider(),
    appended: [...hyphens(48), LF],
  },
  {
    name: 'row that fits is one line padded to 32 columns',
    width: 58,
    compose: (b) => b.row('Total', '12.00'),
    appended: [...ascii('Total'), ...spaces(22), ...ascii('12.00'), LF],
  },
  {
    name: 'row counts characters, not bytes',
    width: 58,
    compose: (b) => b.row('N°', '1'),
    appended: [0x4e, 0xc2, 0xb0, ...spaces(29), ...ascii('1'), LF],
  },
  {
    name: 'row one column short of fitting (no gap left) takes two lines',
    width: 58,
    compose: (b) => b.row('x'.repeat(27), '12.00'),
    appended: [...ascii('x'.repeat(27)), LF, ...spaces(27), ...ascii('12.00'), LF],
  },
  {
    name: 'row too long for 32 columns takes two lines, the right text right-aligned',
    width: 58,
    compose: (b) => b.row('x'.repeat(30), '12.00'),
    appended: [...ascii('x'.repeat(30)), LF, ...spaces(27), ...ascii('12.00'), LF],
  },
  {
    name: 'row whose right text fills the line gets no leading spaces',
    width: 58,
    compose: (b) => b.row('L', 'y'.repeat(40)),
    appended: [...ascii('L'), LF, ...ascii('y'.repeat(40)), LF],
  },
  {
    name: 'row on 80 mm pads to 48 columns',
    width: 80,
    compose: (b) => b.row('Total', '12.00'),
    appended: [...ascii('Total'), ...spaces(38), ...ascii('12.00'), LF],
  },
  {
    name: 'qr of 20 ASCII characters',
    compose: (b) => b.qr('ZELLIVANT_PRINTER_OK'),
    appended: [
      ...[0x1d, 0x28, 0x6b, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00],
      ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, 0x06],
      ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x44, 0x30],
      ...[0x1d, 0x28, 0x6b, 0x17, 0x00, 0x31, 0x50, 0x30],
      ...ascii('ZELLIVANT_PRINTER_OK'),
      ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x51, 0x30],
    ],
  },
];

describe('ReceiptBuilder', () => {
  it.each(cases)('$name', ({ width, compose, appended }) => {
    const builder = width === undefined ? new ReceiptBuilder() : new ReceiptBuilder(width);
    expect(Array.from(compose(builder).build())).toEqual([...INIT, ...appended]);
  });

  it('splits a QR length above 255 into low and high bytes, counting UTF-8 bytes', () => {
    // 150 "é" are 300 bytes: L = 303 = 0x012F.
    const bytes = Array.from(new ReceiptBuilder().qr('é'.repeat(150)).build());
    const store = INIT.length + 9 + 8 + 8; // after the reset and the model, module size and level commands
    expect(bytes.slice(store, store + 8)).toEqual([0x1d, 0x28, 0x6b, 0x2f, 0x01, 0x31, 0x50, 0x30]);
    expect(bytes.slice(store + 8, store + 8 + 300)).toEqual(
      Array.from(new TextEncoder().encode('é'.repeat(150))),
    );
  });

  it('returns a snapshot: appending after build leaves the built bytes as they were', () => {
    const builder = new ReceiptBuilder().line('a');
    const built = builder.build();
    builder.cut();
    expect(Array.from(built)).toEqual([...INIT, 0x61, LF]);
  });

  it.each([
    { name: 'feed 256', compose: (b: ReceiptBuilder) => b.feed(256) },
    { name: 'feed -1', compose: (b: ReceiptBuilder) => b.feed(-1) },
    { name: 'raw 300', compose: (b: ReceiptBuilder) => b.raw([300]) },
  ])('refuses a parameter that is not a byte instead of wrapping it: $name', ({ compose }) => {
    expect(() => compose(new ReceiptBuilder())).toThrow(RangeError);
  });
});
