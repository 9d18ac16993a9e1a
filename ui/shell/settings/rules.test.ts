import { describe, expect, it } from 'vitest';

import { LocalSettings } from '../../data/settings';
import { MemoryStorage } from '../../testing/memoryStorage';
import type { SystemPrinter } from '../../printing/printers';
import { type DigitField, digitsFor, guessReceiptPrinter, printerOptions } from './rules';

describe('digit-only company fields', () => {
  it.each<[DigitField, string, string]>([
    ['ice', 'ab12-34 cd', '1234'],
    ['ice', '0012345670000891', '001234567000089'],
    ['ice', '١٢3', '3'],
    ['identifiantFiscal', 'IF 123456789', '12345678'],
    ['taxeProfessionnelle', '12 34 56 78 90', '12345678'],
    ['cnss', 'N° 98765432', '98765432'],
    ['cnss', 'none', ''],
  ])('%s: %j → %j', (field, typed, kept) => {
    expect(digitsFor(field, typed)).toBe(kept);
  });
});

const printer = (name: string, is_default = false): SystemPrinter => ({
  name,
  system_name: name.replace(/\W+/g, '_'),
  is_default,
});

describe('guessing the receipt printer', () => {
  it.each([
    [['Office Laser', 'EPSON TM-T20 Receipt'], 'EPSON TM-T20 Receipt'],
    [['Kitchen POS-80', 'Thermal 58'], 'Kitchen POS-80'],
    [['Label Printer', 'My THERMAL roll'], 'My THERMAL roll'],
    [['Caisse Receipt'], 'Caisse Receipt'],
    // "pos" anywhere in the description counts, as a plain substring.
    [['Compose Studio'], 'Compose Studio'],
    [['Office Laser', 'HP DeskJet'], undefined],
    [[], undefined],
  ])('%j → %s', (names, expected) => {
    expect(guessReceiptPrinter(names.map((name) => printer(name)))?.name).toBe(expected);
  });
});

describe('printer picker options', () => {
  const listed = [printer('Office Laser', true), printer('EPSON TM-T20')];

  it('marks the default printer in the chosen language', () => {
    expect(printerOptions(listed, '', 'fr').map((option) => option.secondaryLabel)).toEqual([
      'Office_Laser (Par défaut)',
      'EPSON_TM_T20',
    ]);
    expect(printerOptions(listed, '', 'en')[0]?.secondaryLabel).toBe('Office_Laser (Default)');
  });

  it('offers a queue without description by its queue name', () => {
    const bare = [{ name: '', system_name: 'Kitchen_POS', is_default: false }];
    expect(printerOptions(bare, 'Kitchen_POS', 'en')).toEqual([
      { value: 'Kitchen_POS', label: 'Kitchen_POS', secondaryLabel: 'Kitchen_POS' },
    ]);
  });

  it('keeps a chosen printer the host no longer lists', () => {
    expect(printerOptions([], 'Gone POS', 'en')).toEqual([
      { value: 'Gone POS', label: 'Gone POS', secondaryLabel: '' },
    ]);
    expect(printerOptions(listed, 'EPSON TM-T20', 'en')).toHaveLength(2);
  });
});

describe('stored receipt width', () => {
  it.each([
    ['58', 58],
    ['80', 80],
    ['57', 80],
    ['58.0', 80],
    ['', 80],
    [null, 80],
  ])('%j reads as %i', (stored, width) => {
    const storage = new MemoryStorage(stored === null ? {} : { 'printer:receipt_width': stored });
    expect(new LocalSettings(storage).receiptWidth).toBe(width);
  });
});
