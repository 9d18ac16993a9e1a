import { describe, expect, it } from 'vitest';

import { demonstrationReceipt, testReceipt } from './receipts';

// Expected receipts are spelled out command by command from raw bytes, independently of the builder.
const RESET = [0x1b, 0x40];
const align = (n: number) => [0x1b, 0x61, n];
const mode = (m: number) => [0x1d, 0x21, m];
const NORMAL = mode(0x00);
const line = (text: string) => [...new TextEncoder().encode(text), 0x0a];
const hyphenLine = (n: number) => line('-'.repeat(n));
const FEED_3_AND_CUT = [0x1b, 0x64, 0x03, 0x1d, 0x56, 0x42, 0x00];

const now = new Date(2026, 2, 14, 9, 30);
const today = now.toLocaleDateString();

const frenchBody = [
  'Art.                 Qte   P.U(DH)   T.T(DH)',
  "Huile d'Olive 1L      10     45.00    450.00",
  'Couscous Fin 1Kg      50     12.00    600.00',
  'The Vert 250g         20     25.00    500.00',
];
const englishBody = [
  'Item                 Qty   U.P(DH)   T.T(DH)',
  'Olive Oil 1L          10     45.00    450.00',
  'Fine Couscous 1Kg     50     12.00    600.00',
  'Green Tea 250g        20     25.00    500.00',
];

describe('demonstrationReceipt', () => {
  it.each([
    { lang: 'fr', width: 58, divider: 32, tableRule: 32 },
    { lang: 'fr', width: 80, divider: 48, tableRule: 44 },
    { lang: 'en', width: 58, divider: 32, tableRule: 32 },
    { lang: 'en', width: 80, divider: 48, tableRule: 44 },
  ] as const)('is the whole $lang invoice for $width mm', ({ lang, width, divider, tableRule }) => {
    const fr = lang === 'fr';
    const [columns, ...items] = fr ? frenchBody : englishBody;
    const expected = [
      ...RESET,
      ...align(1),
      ...mode(0x10),
      ...line('VIRA VARADURAZ S.A.R.L'),
      ...NORMAL,
      ...line('123 Bd Mohammed V, Casablanca'),
      ...line('ICE: 001234567000089'),
      ...hyphenLine(divider),
      ...align(0),
      ...line(fr ? 'Facture N°: FA-2026-0042' : 'Invoice No.: FA-2026-0042'),
      ...line(`Date: ${today}`),
      ...line(fr ? 'Client: Epicerie Al Baraka' : 'Client: Al Baraka Grocery'),
      ...hyphenLine(divider),
      ...line(columns!),
      ...hyphenLine(tableRule),
      ...items.flatMap(line),
      ...hyphenLine(divider),
      ...align(2),
      ...line('Total HT: 1,550.00 DH'),
      ...line('TVA (20%):   310.00 DH'),
      ...mode(0x01),
      ...line('TOTAL TTC: 1,860.00 DH'),
      ...NORMAL,
      ...hyphenLine(divider),
      ...align(1),
      ...line(fr ? 'Merci de votre confiance!' : 'Thank you for your business!'),
      ...FEED_3_AND_CUT,
    ];
    expect(Array.from(demonstrationReceipt(width, lang, now))).toEqual(expected);
  });

  it('sends "N°" as C2 B0 in French', () => {
    const bytes = Array.from(demonstrationReceipt(80, 'fr', now));
    const label = [0x46, 0x61, 0x63, 0x74, 0x75, 0x72, 0x65, 0x20, 0x4e, 0xc2, 0xb0, 0x3a]; // "Facture N°:"
    expect(bytes.join(',')).toContain(label.join(','));
  });

  it('prints any width other than 58 as 80', () => {
    expect(demonstrationReceipt(57, 'en', now)).toEqual(demonstrationReceipt(80, 'en', now));
  });
});

describe('testReceipt', () => {
  const QR_OK = [
    ...[0x1d, 0x28, 0x6b, 0x04, 0x00, 0x31, 0x41, 0x32, 0x00],
    ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x43, 0x06],
    ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x44, 0x30],
    ...[0x1d, 0x28, 0x6b, 0x17, 0x00, 0x31, 0x50, 0x30],
    ...new TextEncoder().encode('ZELLIVANT_PRINTER_OK'),
    ...[0x1d, 0x28, 0x6b, 0x03, 0x00, 0x31, 0x51, 0x30],
  ];

  it.each([
    { width: 58, divider: 32 },
    { width: 80, divider: 48 },
  ])('is the whole test page for $width mm', ({ width, divider }) => {
    const expected = [
      ...RESET,
      ...align(1),
      ...mode(0x11),
      ...line('TEST PRINT'),
      ...NORMAL,
      ...line('Zellivant Receipt spooler test'),
      ...hyphenLine(divider),
      ...align(0),
      ...line('Printer: Caisse Comptoir'),
      ...line(`Width: ${width}mm`),
      ...line(`Date: ${today}`),
      ...hyphenLine(divider),
      ...align(1),
      ...line('SUCCESS'),
      ...QR_OK,
      ...FEED_3_AND_CUT,
    ];
    expect(Array.from(testReceipt('Caisse Comptoir', width, now))).toEqual(expected);
  });

  it('names the width it was laid out at when given one other than 58', () => {
    const text = new TextDecoder().decode(testReceipt('P', 57, now));
    expect(text).toContain('Width: 80mm\n');
    expect(text).toContain(`${'-'.repeat(48)}\n`);
  });
});
