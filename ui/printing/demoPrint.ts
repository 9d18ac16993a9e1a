// The demonstration receipt printed from the dashboard and the command palette, on the receipt printer
// chosen in the settings. A missing printer and any failure are told in a blocking alert (a submitted job
// needs no message: the paper comes out), so the returned promise never rejects and callers may fire and
// forget it.

import { errorText } from '../data/invoke';
import { LocalSettings } from '../data/settings';
import type { Lang } from '../i18n/language';
import { printRawBytes } from './printers';
import { demonstrationReceipt } from './receipts';

const NO_RECEIPT_PRINTER_TEXT = 'Please configure and save a receipt printer in the settings panel first.';
const PRINTING_FAILED_PREFIX = 'Printing failed: ';

export async function printDemonstrationReceipt(lang: Lang): Promise<void> {
  try {
    const settings = new LocalSettings();
    const printerName = settings.receiptPrinterName;
    // Choosing a paper width before any printer stores an empty name: that is no printer either.
    if (printerName === null) {
      window.alert(NO_RECEIPT_PRINTER_TEXT);
      return;
    }
    await printRawBytes(printerName, demonstrationReceipt(settings.receiptWidth, lang));
  } catch (failure) {
    window.alert(PRINTING_FAILED_PREFIX + errorText(failure));
  }
}
