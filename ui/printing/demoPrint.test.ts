import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Lang } from '../i18n/language';
import { MemoryStorage } from '../testing/memoryStorage';
import { printDemonstrationReceipt } from './demoPrint';
import { printRawBytes } from './printers';
import { demonstrationReceipt } from './receipts';

vi.mock('./printers', () => ({ printRawBytes: vi.fn(), listSystemPrinters: vi.fn() }));

const printCalls = vi.mocked(printRawBytes);
const alert = vi.fn<(message: string) => void>();
const now = new Date(2026, 2, 14, 9, 30);

function storePrinter(settings: Record<string, string>): void {
  vi.stubGlobal('window', { alert, localStorage: new MemoryStorage(settings) });
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['Date'], now });
  printCalls.mockReset().mockResolvedValue(undefined);
  alert.mockReset();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('printDemonstrationReceipt', () => {
  const printCases: { name: string; stored: Record<string, string>; lang: Lang; width: number }[] = [
    {
      name: 'a 58 mm roll, in English',
      stored: { 'printer:receipt_name': 'POS-58', 'printer:receipt_width': '58' },
      lang: 'en',
      width: 58,
    },
    {
      name: 'an 80 mm roll, in French',
      stored: { 'printer:receipt_name': 'Caisse 1', 'printer:receipt_width': '80' },
      lang: 'fr',
      width: 80,
    },
    {
      name: 'a stored width of 57 as 80 mm',
      stored: { 'printer:receipt_name': 'Caisse 1', 'printer:receipt_width': '57' },
      lang: 'fr',
      width: 80,
    },
    {
      name: 'no stored width as 80 mm',
      stored: { 'printer:receipt_name': 'Caisse 1' },
      lang: 'en',
      width: 80,
    },
  ];

  it.each(printCases)('prints on the stored printer: $name', async ({ stored, lang, width }) => {
    storePrinter(stored);
    await printDemonstrationReceipt(lang);
    expect(printCalls.mock.calls).toEqual([
      [stored['printer:receipt_name'], demonstrationReceipt(width, lang, now)],
    ]);
    expect(alert).not.toHaveBeenCalled();
  });

  it.each<{ name: string; stored: Record<string, string> }>([
    { name: 'none stored', stored: {} },
    { name: 'an empty name, left by choosing a width first', stored: { 'printer:receipt_name': '' } },
  ])('asks for a printer and prints nothing with $name', async ({ stored }) => {
    storePrinter(stored);
    await printDemonstrationReceipt('fr');
    expect(printCalls).not.toHaveBeenCalled();
    expect(alert.mock.calls).toEqual([
      ['Please configure and save a receipt printer in the settings panel first.'],
    ]);
  });

  it.each([
    {
      name: 'the host error text',
      failure: "Printer 'POS-58' not found on system.",
      shown: "Printer 'POS-58' not found on system.",
    },
    {
      name: 'an Error',
      failure: new Error('Failed to submit print job: busy'),
      shown: 'Failed to submit print job: busy',
    },
  ])('reports a failed print with $name and settles without rejecting', async ({ failure, shown }) => {
    storePrinter({ 'printer:receipt_name': 'POS-58' });
    printCalls.mockRejectedValue(failure);
    await expect(printDemonstrationReceipt('en')).resolves.toBeUndefined();
    expect(alert.mock.calls).toEqual([[`Printing failed: ${shown}`]]);
  });
});
