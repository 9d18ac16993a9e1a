// The document rules that need no database: totals, the scan merge, the price-anomaly rule, numbers and
// the status cycle.

import { describe, expect, it } from 'vitest';

import { fromCentimes } from '../common/money';
import {
  blankLine,
  type CatalogueProduct,
  type DocumentLine,
  creditNoteAllowed,
  draftProblem,
  editLines,
  LINE_WITHOUT_PRODUCT_TEXT,
  lineFromProduct,
  linesTotals,
  mergeScan,
  nextInvoiceStatus,
  numberAfter,
  priceAnomaly,
  type StoredLine,
} from './model';
import { createIds } from '../data/ids';
import { derivedDocumentId, newDocumentId } from './kinds';
import { invoiceMailDraft, invoiceOnlineUrl, invoicePdfUrl } from './links';
import { DOCUMENT_TEXTS } from './texts';

const line = (quantity: number, unitPrice: number | '', vatRate: number, productId = 'p'): DocumentLine => ({
  ...blankLine(),
  productId,
  quantity,
  unitPrice,
  vatRate,
});

const product = (id: string, fields: Partial<CatalogueProduct> = {}): CatalogueProduct => ({
  id,
  sku: `SKU-${id}`,
  designation: `Product ${id}`,
  basePriceHt: 10,
  vatRate: 0.2,
  unit: 'kg',
  ...fields,
});

describe('totals of a document', () => {
  it.each([
    {
      name: 'the worked example',
      lines: [line(10, 45, 0.2), line(3, 12.5, 0)],
      expected: [487.5, 90, 577.5],
    },
    {
      name: 'a cleared price counts as 0',
      lines: [line(2, '', 0.2), line(1, 10, 0.2)],
      expected: [10, 2, 12],
    },
    { name: 'a cleared quantity counts as 0', lines: [line(0, 99.99, 0.2)], expected: [0, 0, 0] },
    // 3 × 19.99 = 59.97, VAT 11.994 → 11.99: the total is what the two printed figures add up to.
    { name: 'VAT rounded per line', lines: [line(3, 19.99, 0.2)], expected: [59.97, 11.99, 71.96] },
    { name: 'halves go away from zero', lines: [line(1, 0.05, 0.1)], expected: [0.05, 0.01, 0.06] },
    {
      name: 'no float drift',
      lines: [line(1, 0.1, 0), line(1, 0.1, 0), line(1, 0.1, 0)],
      expected: [0.3, 0, 0.3],
    },
    {
      name: 'each line at its own rate',
      lines: [line(1, 100, 0.07), line(1, 100, 0.14)],
      expected: [200, 21, 221],
    },
    { name: 'negative prices (a credit note)', lines: [line(2, -100, 0.2)], expected: [-200, -40, -240] },
  ])('$name', ({ lines, expected }) => {
    const { subtotal, tax, total } = linesTotals(lines);
    expect([subtotal, tax, total].map(fromCentimes)).toEqual(expected);
  });
});

describe('filling lines', () => {
  it('a catalogue pick takes the product and keeps the quantity', () => {
    const picked = lineFromProduct({ ...blankLine(), quantity: 7 }, product('a', { vatRate: 0 }));
    expect(picked).toEqual({
      productId: 'a',
      description: 'Product a',
      quantity: 7,
      unitPrice: 10,
      sku: 'SKU-a',
      unit: 'kg',
      vatRate: 0,
    });
  });

  const a = product('a');
  const b = product('b', { unit: null, vatRate: null });
  const handA = lineFromProduct(blankLine(), a);
  it.each([
    { name: 'fills the only, empty line', lines: [blankLine()], scan: a, expected: [['a', 1]] },
    {
      name: 'adds one to the first line of the product',
      lines: [handA, handA],
      scan: a,
      expected: [
        ['a', 2],
        ['a', 1],
      ],
    },
    {
      name: 'appends a new product',
      lines: [handA],
      scan: b,
      expected: [
        ['a', 1],
        ['b', 1],
      ],
    },
    {
      name: 'keeps an empty line among others',
      lines: [handA, blankLine()],
      scan: b,
      expected: [
        ['a', 1],
        ['', 1],
        ['b', 1],
      ],
    },
  ])('a scan $name', ({ lines, scan, expected }) => {
    expect(mergeScan(lines, scan).map((merged) => [merged.productId, merged.quantity])).toEqual(expected);
  });

  it('a scanned product without unit or rate gets "pièce" and 20 %', () => {
    const [scanned] = mergeScan([blankLine()], b);
    expect(scanned).toMatchObject({ unit: 'pièce', vatRate: 0.2 });
  });

  it.each([
    [{ clientId: '', lines: [line(1, 1, 0.2)] }, 'Please select a client.'],
    [{ clientId: 'c', lines: [line(1, 1, 0.2), blankLine()] }, 'Please select products for all line items.'],
    [{ clientId: 'c', lines: [line(1, 1, 0.2)] }, null],
  ])('refuses a form without client or with a line without product (%#)', (draft, expected) => {
    expect(draftProblem(draft)).toBe(expected);
  });
});

describe('price anomaly', () => {
  it.each([
    { name: 'no price', price: 0, catalogue: 100, history: [], expected: ['none', 0, 0] },
    {
      name: 'exactly 30 % under the catalogue',
      price: 70,
      catalogue: 100,
      history: [],
      expected: ['none', 0, 0],
    },
    {
      name: 'just over 30 % under',
      price: 69.99,
      catalogue: 100,
      history: [],
      expected: ['discount', 30, 100],
    },
    {
      name: 'a limit that floats would miss',
      price: 0.77,
      catalogue: 1.1,
      history: [],
      expected: ['none', 0, 0],
    },
    { name: 'halves round up', price: 64.5, catalogue: 100, history: [], expected: ['discount', 36, 100] },
    {
      name: 'above the catalogue is no discount',
      price: 300,
      catalogue: 100,
      history: [],
      expected: ['none', 0, 0],
    },
    {
      name: 'far from the client history',
      price: 130,
      catalogue: 0,
      history: [100, 100],
      expected: ['history', 30, 100],
    },
    {
      name: 'exactly 20 % from the history',
      price: 120,
      catalogue: 0,
      history: [100],
      expected: ['none', 0, 0],
    },
    {
      name: 'history average to the centime',
      price: 10,
      catalogue: 0,
      history: [13.33, 13.34, 13.34],
      expected: ['history', 25, 13.34],
    },
    {
      name: 'a missing history price counts as 0',
      price: 100,
      catalogue: 0,
      history: [null, 100],
      expected: ['history', 100, 50],
    },
    {
      name: 'the discount is checked first',
      price: 50,
      catalogue: 100,
      history: [50],
      expected: ['discount', 50, 100],
    },
    {
      name: 'a catalogue-fine price may still leave the history',
      price: 90,
      catalogue: 100,
      history: [60],
      expected: ['history', 50, 60],
    },
  ])('$name', ({ price, catalogue, history, expected }) => {
    const result = priceAnomaly(price, catalogue, history);
    expect([result.type, result.deviationPercent, result.referencePrice]).toEqual(expected);
    expect(result.isAnomaly).toBe(expected[0] !== 'none');
  });
});

describe('numbers and statuses', () => {
  it.each([
    [null, 'FAC-2027-0001'],
    [41, 'FAC-2027-0042'],
    [9999, 'FAC-2027-10000'],
  ])('after %s comes %s', (highest, expected) => {
    expect(numberAfter('FAC-2027-', highest)).toBe(expected);
  });

  it('cycles an invoice DRAFT → SENT → PAID → DRAFT, and anything else to DRAFT', () => {
    expect(['DRAFT', 'SENT', 'PAID', 'PARTIALLY_PAID'].map(nextInvoiceStatus)).toEqual([
      'SENT',
      'PAID',
      'DRAFT',
      'DRAFT',
    ]);
  });
});

describe('opening a saved document for editing', () => {
  const stored = (sku: string, vatRate: number | null, unit = ''): StoredLine => ({
    description: sku,
    quantity: 2,
    unitPrice: 10,
    amount: 20,
    sku,
    unit,
    vatRate,
    notes: '',
  });

  it("finds each line's product by SKU, keeps 0 % VAT, and an unknown SKU blocks the save", () => {
    const catalogue = [product('a'), product('b'), product('a2', { sku: 'SKU-a' })];
    const lines = editLines(
      [stored('SKU-a', 0, 'kg'), stored('SKU-b', null), stored('GONE', 0.2)],
      catalogue,
    );
    expect(lines.map((line) => [line.productId, line.vatRate, line.unit])).toEqual([
      ['a', 0, 'kg'],
      ['b', 0.2, 'pièce'],
      ['', 0.2, 'pièce'],
    ]);
    expect(draftProblem({ clientId: 'c', lines })).toBe(LINE_WITHOUT_PRODUCT_TEXT);
    expect(editLines([], catalogue)).toEqual([blankLine()]);
  });

  it('offers a credit note only from a sent or paid invoice', () => {
    expect(['DRAFT', 'SENT', 'PAID', 'PARTIALLY_PAID'].map(creditNoteAllowed)).toEqual([
      false,
      true,
      true,
      false,
    ]);
  });
});

describe('the addresses an invoice hands to the desktop', () => {
  it('names the invoice and the workspace, encoded', () => {
    expect(invoiceOnlineUrl('https://cloud.example', 'inv 1', 'ws/1')).toBe(
      'https://cloud.example/invoices/inv%201?workspaceId=ws%2F1',
    );
    expect(invoicePdfUrl('https://cloud.example', 'inv-1', 'ws-1')).toBe(
      'https://cloud.example/api/invoices/inv-1/pdf?workspaceId=ws-1',
    );
    const mail = invoiceMailDraft(
      ' achat@baraka.ma ',
      'FAC-2026-0001',
      'https://cloud.example/invoices/inv-1',
      DOCUMENT_TEXTS.fr.mail,
    );
    expect(mail.startsWith('mailto:achat@baraka.ma?subject=Facture%20FAC-2026-0001&body=')).toBe(true);
    expect(decodeURIComponent(mail.split('body=')[1] ?? '')).toContain(
      'Consultez-la en ligne : https://cloud.example/invoices/inv-1',
    );
  });
});

describe('document identifiers', () => {
  // 2026-01-14T23:30:00.123Z
  const MS = 1768433400123;
  const ids = createIds({ now: () => MS, random: () => 0.4567 });

  it.each([
    ['an invoice', newDocumentId(ids, 'FACTURE'), `inv-${MS}`],
    ['an invoice made by a conversion', derivedDocumentId(ids, 'FACTURE'), `fac-${MS}`],
    ['a credit note', newDocumentId(ids, 'AVOIR'), `avoir-${MS}`],
    ['a credit note derived from an invoice', derivedDocumentId(ids, 'AVOIR'), `av-${MS}`],
    ['a delivery note', newDocumentId(ids, 'BON_LIVRAISON'), `bl-${MS}`],
    ['a delivery note made from a quote', derivedDocumentId(ids, 'BON_LIVRAISON'), `bl-${MS}`],
    ['a pro forma invoice', newDocumentId(ids, 'PROFORMA'), `proforma-${MS}`],
    ['a quote', newDocumentId(ids, 'DEVIS'), `quote-${MS}`],
  ])('%s', (_name, id, expected) => {
    expect(id).toBe(expected);
  });
});
