// What the printed sheet works out rather than reads: the footer's lines, unit words, VAT rows, the
// source reference and the status badge of each kind.

import { describe, expect, it } from 'vitest';

import { EMPTY_IDENTITY } from '../company/identity';
import { contactLine, identifiersLine, unitWord, vatRows } from './sheetText';
import { DELIVERY_NOTE_SHEET, INVOICE_SHEET, QUOTE_SHEET } from './variants';

describe('the sheet', () => {
  it('writes the identifiers and contact lines with only the parts that are set', () => {
    expect(identifiersLine({ ...EMPTY_IDENTITY, identifiantFiscal: '1234', cnss: '99' })).toBe(
      '| IF: 1234 | CNSS: 99',
    );
    expect(identifiersLine({ ...EMPTY_IDENTITY, ice: '0015', registreCommerce: 'RC 7' })).toBe(
      'ICE: 0015 | RC: RC 7',
    );
    expect(identifiersLine(EMPTY_IDENTITY)).toBe('');
    expect(contactLine({ ...EMPTY_IDENTITY, phone: '0522', bankAccount: 'RIB 1' }, 'en')).toBe(
      'Phone: 0522 | Compte/RIB: RIB 1',
    );
  });

  it.each([
    ['pièce', 'fr', 'pièce'],
    ['pièce', 'en', 'unit'],
    ['', 'en', 'unit'],
    ['kg', 'fr', 'kg'],
    ['kg', 'en', 'kg'],
  ] as const)('prints unit %j in %s as %j', (unit, lang, word) => {
    expect(unitWord(unit, lang)).toBe(word);
  });

  it('prints one VAT row per rate, the stored VAT when there is one rate', () => {
    expect(vatRows([{ amount: 0.39, vatRate: 0.2 }], 0.09)).toEqual([{ rate: 0.2, amount: 0.09 }]);
    expect(vatRows([], 12)).toEqual([{ rate: 0.2, amount: 12 }]);
    expect(
      vatRows(
        [
          { amount: 0.13, vatRate: 0.2 },
          { amount: 0.26, vatRate: 0.2 },
          { amount: 100, vatRate: 0 },
          { amount: 10, vatRate: null },
        ],
        2.08,
      ),
    ).toEqual([
      { rate: 0, amount: 0 },
      { rate: 0.2, amount: 2.08 },
    ]);
  });

  it('names the source by its kind and badges the status by the sheet', () => {
    expect(INVOICE_SHEET.sourceLabel?.('PROFORMA')).toEqual({ fr: 'Réf Origine', en: 'Original Ref' });
    expect(INVOICE_SHEET.sourceLabel?.('DEVIS')).toEqual({ fr: 'Réf Devis', en: 'Quote Ref' });
    expect(DELIVERY_NOTE_SHEET.sourceLabel?.('PROFORMA')).toEqual({
      fr: 'Réf Pro Forma',
      en: 'Pro Forma Ref',
    });
    expect(QUOTE_SHEET.sourceLabel).toBeNull();
    expect(INVOICE_SHEET.badge('SENT', 'fr')).toEqual({ text: 'En attente', paid: false });
    expect(INVOICE_SHEET.badge('PAID', 'en')).toEqual({ text: 'Paid', paid: true });
    expect(DELIVERY_NOTE_SHEET.badge('CONVERTED', 'fr')).toEqual({ text: 'CONVERTED', paid: false });
  });
});
