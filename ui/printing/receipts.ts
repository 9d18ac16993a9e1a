// The two receipts the interface prints itself: the demonstration invoice (fixed sample content, nothing
// read from the database) and the printer settings' test page. Both are pure: the caller passes the clock,
// so the same inputs always give the same bytes.

import type { Lang } from '../i18n/language';
import { ReceiptBuilder } from './ReceiptBuilder';

interface DemonstrationTexts {
  invoiceNumberLabel: string;
  client: string;
  columns: string;
  items: readonly string[];
  thanks: string;
}

const DEMONSTRATION_TEXTS: Readonly<Record<Lang, DemonstrationTexts>> = {
  fr: {
    invoiceNumberLabel: 'Facture N°',
    client: 'Epicerie Al Baraka',
    columns: 'Art.                 Qte   P.U(DH)   T.T(DH)',
    items: [
      "Huile d'Olive 1L      10     45.00    450.00",
      'Couscous Fin 1Kg      50     12.00    600.00',
      'The Vert 250g         20     25.00    500.00',
    ],
    thanks: 'Merci de votre confiance!',
  },
  en: {
    invoiceNumberLabel: 'Invoice No.',
    client: 'Al Baraka Grocery',
    columns: 'Item                 Qty   U.P(DH)   T.T(DH)',
    items: [
      'Olive Oil 1L          10     45.00    450.00',
      'Fine Couscous 1Kg     50     12.00    600.00',
      'Green Tea 250g        20     25.00    500.00',
    ],
    thanks: 'Thank you for your business!',
  },
};

/** Today in the web view's default short date form, as the rest of the interface shows dates. */
function receiptDate(now: Date): string {
  return now.toLocaleDateString();
}

/** The demonstration invoice in `lang` for paper of `width` mm (any width but 58 prints as 80). */
export function demonstrationReceipt(width: number, lang: Lang, now: Date = new Date()): Uint8Array {
  const texts = DEMONSTRATION_TEXTS[lang];
  const receipt = new ReceiptBuilder(width);
  // The item table is 44 columns wide whatever the paper: on 80 mm its rule matches the table, on 58 mm
  // the rule stays within the line while the table rows wrap.
  const tableRule = '-'.repeat(receipt.paperWidth === 58 ? 32 : 44);

  receipt.align(1).size(2).line('VIRA VARADURAZ S.A.R.L').size(0);
  receipt.line('123 Bd Mohammed V, Casablanca');
  receipt.line('ICE: 001234567000089');
  receipt.divider().align(0);
  receipt.line(`${texts.invoiceNumberLabel}: FA-2026-0042`);
  receipt.line(`Date: ${receiptDate(now)}`);
  receipt.line(`Client: ${texts.client}`);
  receipt.divider();
  receipt.line(texts.columns);
  receipt.line(tableRule);
  for (const item of texts.items) receipt.line(item);
  receipt.divider().align(2);
  receipt.line('Total HT: 1,550.00 DH');
  receipt.line('TVA (20%):   310.00 DH');
  receipt.size(1).line('TOTAL TTC: 1,860.00 DH').size(0);
  receipt.divider().align(1);
  receipt.line(texts.thanks);
  return receipt.feed(3).cut().build();
}

/** The printer settings' test page for `printerName` on paper of `width` mm (any but 58 prints as 80). */
export function testReceipt(printerName: string, width: number, now: Date = new Date()): Uint8Array {
  const receipt = new ReceiptBuilder(width);
  receipt.align(1).size(3).line('TEST PRINT').size(0);
  receipt.line('Zellivant Receipt spooler test');
  receipt.divider().align(0);
  receipt.line(`Printer: ${printerName}`);
  // The width printed is the one laid out, so a test page never claims a width it was not printed at.
  receipt.line(`Width: ${receipt.paperWidth}mm`);
  receipt.line(`Date: ${receiptDate(now)}`);
  receipt.divider().align(1);
  receipt.line('SUCCESS');
  receipt.qr('ZELLIVANT_PRINTER_OK');
  return receipt.feed(3).cut().build();
}
