// The settings screen's input rules that hold without a database or a printer: which company identifiers
// take digits only and how many, and which system printer is taken for receipts when none was chosen.

import type { Lang } from '../../i18n/language';
import type { SystemPrinter } from '../../printing/printers';
import type { SelectOption } from '../../widgets/SearchableSelect';

/** Moroccan tax identifiers are plain numbers of fixed sizes; anything else typed is dropped at once. */
export const DIGIT_FIELD_CAPS = {
  ice: 15,
  identifiantFiscal: 8,
  taxeProfessionnelle: 8,
  cnss: 8,
} as const;

export type DigitField = keyof typeof DIGIT_FIELD_CAPS;

/** The digits of `typed`, in order, cut to the field's cap. */
export function digitsFor(field: DigitField, typed: string): string {
  return typed.replace(/\D/g, '').slice(0, DIGIT_FIELD_CAPS[field]);
}

const RECEIPT_PRINTER_HINTS = ['pos', 'receipt', 'thermal', 'epson'];

/** The first listed printer whose description suggests a receipt printer, if any. */
export function guessReceiptPrinter(printers: readonly SystemPrinter[]): SystemPrinter | undefined {
  return printers.find((printer) => {
    const name = printer.name.toLowerCase();
    return RECEIPT_PRINTER_HINTS.some((hint) => name.includes(hint));
  });
}

/**
 * The name a printer is chosen and printed by: its description, or its queue name when it has none (the
 * host matches either).
 */
export function printerChoiceName(printer: SystemPrinter): string {
  return printer.name === '' ? printer.system_name : printer.name;
}

/**
 * The picker's options. A chosen name the host no longer lists (printer unplugged, print service down)
 * stays as an option of its own, so the screen still shows what is configured.
 */
export function printerOptions(
  printers: readonly SystemPrinter[],
  chosen: string,
  lang: Lang,
): SelectOption[] {
  const defaultMark = lang === 'fr' ? ' (Par défaut)' : ' (Default)';
  const options = printers.map((printer) => ({
    value: printerChoiceName(printer),
    label: printerChoiceName(printer),
    secondaryLabel: printer.system_name + (printer.is_default ? defaultMark : ''),
  }));
  if (chosen !== '' && !printers.some((printer) => printerChoiceName(printer) === chosen)) {
    options.unshift({ value: chosen, label: chosen, secondaryLabel: '' });
  }
  return options;
}
