// The sales chain against the real SQL bridge: quotes, pro forma invoices and delivery notes converted
// whole or not at all, the pending cheque of a quote made an invoice and its amount after an edit, and
// deletions of derived documents giving their sources back.

import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { createIds } from '../data/ids';
import { execute, select } from '../data/sql';
import { businessDate, businessDateIn14Days } from '../data/time';
import { clearDocuments, line, startWithWorkspace } from '../testing/documentFixtures';
import { type Harness, harnessAvailable } from '../testing/harness';
import type { Language } from '../data/settings';
import { type ConversionId, DOCUMENT_KINDS, type DocumentTypeCode } from './kinds';
import { conversionVariant, DELIVERY_NOTE_TO_INVOICE, PRO_FORMA_TO_INVOICE } from './model';
import { deleteDocument, deriveDocument, saveDocument } from './queries';
import { DOCUMENT_TEXTS } from './texts';

type Row = Record<string, unknown>;

/** A quote's conversion as the screen in `lang` makes it. */
function quoteConversionIn(target: 'BON_LIVRAISON' | 'FACTURE', lang: Language) {
  const id: ConversionId = target === 'FACTURE' ? 'quote-to-invoice' : 'quote-to-delivery-note';
  return conversionVariant(id, DOCUMENT_TEXTS[lang].conversions[id].targetWord);
}

const header = async (id: string) =>
  (await select<Row>('SELECT * FROM invoices WHERE id = $1', [id]))[0] as Row;
const linesOf = (id: string) =>
  select<Row>(
    `SELECT description, quantity, unit_price, amount, sku, unit, vat_rate
       FROM line_items WHERE invoice_id = $1 AND deleted_at IS NULL ORDER BY rowid`,
    [id],
  );
const paymentsOf = (id: string) => select<Row>('SELECT * FROM payments WHERE invoice_id = $1', [id]);

/** Saves a source document of `type` with two lines (800.00 + 37.50 HT), due in a year. */
async function source(type: DocumentTypeCode, number: string, extra: Record<string, string> = {}) {
  const saved = await saveDocument(
    {
      type,
      number,
      clientId: 'client-1',
      issueDate: '2027-01-05',
      dueDate: '2028-01-05',
      notes: 'Livraison le matin',
      lines: [line('A', 20, 40), line('B', 3, 12.5, 0)],
      extraColumns: extra,
    },
    null,
  );
  if (!saved.ok) throw new Error(saved.error);
  return saved.documentId as string;
}

describe('conversion variants', () => {
  it.each([
    ['fr', 'FACTURE', 'Facture converted from Quote DEV-1'],
    ['en', 'FACTURE', 'Invoice converted from Quote DEV-1'],
    ['fr', 'BON_LIVRAISON', 'Bon de Livraison converted from Quote DEV-1'],
    ['en', 'BON_LIVRAISON', 'Delivery Note converted from Quote DEV-1'],
  ] as const)('a quote converted in %s into %s is titled %j', (lang, target, title) => {
    const variant = quoteConversionIn(target, lang);
    expect(variant.title('DEV-1')).toBe(title);
    expect(variant.description('DEV-1')).toBe('Converted from Quote DEV-1');
    expect(variant.pendingCheque).toBe(target === 'FACTURE');
  });

  it('offers each kind its own targets', () => {
    const targets = (type: DocumentTypeCode) =>
      DOCUMENT_KINDS[type].conversions.map((id) => conversionVariant(id).target);
    expect(targets('DEVIS')).toEqual(['BON_LIVRAISON', 'FACTURE']);
    expect(targets('PROFORMA')).toEqual(['FACTURE']);
    expect(targets('BON_LIVRAISON')).toEqual(['FACTURE']);
    expect(targets('FACTURE')).toEqual([]);
  });
});

describe.skipIf(!harnessAvailable())('conversions against the SQL bridge', () => {
  let harness: Harness;
  const now = "datetime('now')";

  beforeAll(async () => {
    harness = await startWithWorkspace();
    await execute(
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)
       VALUES ('client-1', 'user-1', 'ws-1', 'Épicerie Atlas', 'atlas@x.ma', ${now}, ${now})`,
    );
    await execute(
      `INSERT INTO livreurs (id, workspace_id, name, license_plate, created_at, updated_at)
       VALUES ('driver-1', 'ws-1', 'Youssef', '12-A-3456', ${now}, ${now})`,
    );
  });
  afterAll(() => harness.stop());
  beforeEach(clearDocuments);

  const copiedLines = [
    {
      description: 'Article A',
      quantity: 20,
      unit_price: 40,
      amount: 800,
      sku: 'A',
      unit: 'pièce',
      vat_rate: 0.2,
    },
    {
      description: 'Article B',
      quantity: 3,
      unit_price: 12.5,
      amount: 37.5,
      sku: 'B',
      unit: 'pièce',
      vat_rate: 0,
    },
  ];

  it.each([
    {
      name: 'a quote into a delivery note',
      from: 'DEVIS',
      variant: quoteConversionIn('BON_LIVRAISON', 'fr'),
      type: 'BON_LIVRAISON',
      id: /^bl-\d+$/,
      title: 'Bon de Livraison converted from Quote DEV-2027-0001',
      description: 'Converted from Quote DEV-2027-0001',
      cheque: false,
    },
    {
      name: 'a quote into an invoice, in English',
      from: 'DEVIS',
      variant: quoteConversionIn('FACTURE', 'en'),
      type: 'FACTURE',
      id: /^fac-\d+$/,
      title: 'Invoice converted from Quote DEV-2027-0001',
      description: 'Converted from Quote DEV-2027-0001',
      cheque: true,
    },
    {
      name: 'a pro forma into an invoice',
      from: 'PROFORMA',
      variant: PRO_FORMA_TO_INVOICE,
      type: 'FACTURE',
      id: /^fac-\d+$/,
      title: 'Invoice converted from Pro Forma DEV-2027-0001',
      description: 'Converted from Pro Forma DEV-2027-0001',
      cheque: false,
    },
    {
      name: 'a delivery note with its driver into an invoice without one',
      from: 'BON_LIVRAISON',
      variant: DELIVERY_NOTE_TO_INVOICE,
      type: 'FACTURE',
      id: /^fac-\d+$/,
      title: 'Invoice converted from BL DEV-2027-0001',
      description: 'Converted from BL DEV-2027-0001',
      cheque: false,
    },
  ] as const)('converts $name', async (conversion) => {
    const driver: Record<string, string> =
      conversion.from === 'BON_LIVRAISON'
        ? { livreur_id: 'driver-1', livreur_name: 'Youssef', livreur_plate: '12-A-3456' }
        : {};
    const sourceId = await source(conversion.from, 'DEV-2027-0001', driver);
    await execute('UPDATE invoices SET is_dirty = 0');

    const id = await deriveDocument(sourceId, conversion.variant, 'NEW-2027-0001');

    expect(id).toMatch(conversion.id);
    expect(await header(id)).toMatchObject({
      document_type: conversion.type,
      invoice_number: 'NEW-2027-0001',
      title: conversion.title,
      description: conversion.description,
      converted_from_id: sourceId,
      client_id: 'client-1',
      workspace_id: 'ws-1',
      user_id: 'user-1',
      issue_date: businessDate(),
      due_date: businessDateIn14Days(),
      subtotal: 837.5,
      tax_amount: 160,
      total: 997.5,
      status: 'DRAFT',
      payment_status: 'PENDING',
      notes: 'Livraison le matin',
      livreur_id: null,
      livreur_name: null,
      is_dirty: 1,
    });
    expect(await linesOf(id)).toEqual(copiedLines);
    expect(await header(sourceId)).toMatchObject({ status: 'CONVERTED', is_dirty: 1 });
    const payments = await paymentsOf(id);
    if (!conversion.cheque) {
      expect(payments).toEqual([]);
      return;
    }
    expect(payments).toHaveLength(1);
    expect(payments[0]?.id).toMatch(/^pay-\d+$/);
    expect(payments[0]).toMatchObject({
      client_id: 'client-1',
      user_id: 'user-1',
      workspace_id: 'ws-1',
      amount: 997.5,
      currency: 'MAD',
      method: 'CHECK',
      status: 'PENDING',
      cheque_number: null,
      bank_name: null,
      drawer_name: null,
      due_date: null,
      deposit_status: null,
      is_dirty: 1,
    });
  });

  it('gives the pending cheque the total of every later edit of the invoice', async () => {
    const quoteId = await source('DEVIS', 'DEV-2027-0001');
    const invoiceId = await deriveDocument(quoteId, quoteConversionIn('FACTURE', 'fr'), 'FAC-2027-0001');
    await execute('UPDATE payments SET is_dirty = 0');

    const edited = await saveDocument(
      {
        type: 'FACTURE',
        number: 'FAC-2027-0001',
        clientId: 'client-1',
        issueDate: '2027-01-05',
        dueDate: '2027-01-19',
        notes: '',
        lines: [line('A', 20, 40)],
      },
      invoiceId,
    );

    expect(edited.ok).toBe(true);
    expect(
      (await paymentsOf(invoiceId)).map((row) => [row.amount, row.is_dirty, row.deposit_status]),
    ).toEqual([[960, 1, null]]);
  });

  it.each([
    ['the new number is already taken', 'taken'],
    ['the pending cheque cannot be written', 'cheque'],
  ] as const)('leaves nothing behind when %s', async (_case, failure) => {
    const quoteId = await source('DEVIS', 'DEV-2027-0001');
    await source('FACTURE', 'FAC-2027-0009');
    const before = await header(quoteId);
    const counts = async () =>
      (
        await select<Row>(
          `SELECT (SELECT COUNT(*) FROM invoices) AS documents, (SELECT COUNT(*) FROM line_items) AS lines,
                (SELECT COUNT(*) FROM payments) AS payments`,
        )
      )[0];
    const countsBefore = await counts();
    await execute(
      `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, created_at, updated_at)
       SELECT 'pay-taken', id, 'client-1', 'user-1', 'ws-1', 1, 'CASH', ${now}, ${now} FROM invoices
        WHERE invoice_number = 'FAC-2027-0009'`,
    );
    const ids = failure === 'cheque' ? { ...createIds(), paymentId: () => 'pay-taken' } : createIds();
    const number = failure === 'taken' ? 'FAC-2027-0009' : 'FAC-2027-0010';

    await expect(deriveDocument(quoteId, quoteConversionIn('FACTURE', 'fr'), number, ids)).rejects.toMatch(
      /UNIQUE/,
    );

    expect(await header(quoteId)).toEqual(before);
    expect(await counts()).toEqual({ ...countsBefore, payments: 1 });
  });

  it.each([
    ['a delivery note made from a quote, any status of the quote', 'DEVIS', 'BON_LIVRAISON', 'DRAFT', 'SENT'],
    ['an invoice made from a converted quote', 'DEVIS', 'FACTURE', 'CONVERTED', 'SENT'],
    ['an invoice made from a quote no longer converted', 'DEVIS', 'FACTURE', 'DRAFT', 'DRAFT'],
    ['an invoice made from a converted pro forma', 'PROFORMA', 'FACTURE', 'CONVERTED', 'SENT'],
    ['an invoice made from a converted delivery note', 'BON_LIVRAISON', 'FACTURE', 'CONVERTED', 'SENT'],
  ] as const)('deleting %s', async (_case, from, target, statusAtDeletion, after) => {
    const sourceId = await source(from, 'SRC-2027-0001');
    const variant =
      from === 'DEVIS'
        ? quoteConversionIn(target, 'fr')
        : from === 'PROFORMA'
          ? PRO_FORMA_TO_INVOICE
          : DELIVERY_NOTE_TO_INVOICE;
    const derivedId = await deriveDocument(sourceId, variant, 'NEW-2027-0001');
    await execute('UPDATE invoices SET status = $1 WHERE id = $2', [statusAtDeletion, sourceId]);

    await deleteDocument({ id: derivedId, type: target, convertedFromId: sourceId });

    expect((await header(sourceId)).status).toBe(after);
    expect((await header(derivedId)).deleted_at).not.toBeNull();
    // Given back, the source converts again into a new document with a new number.
    const again = await deriveDocument(sourceId, variant, 'NEW-2027-0002');
    expect(again).not.toBe(derivedId);
    expect((await header(again)).invoice_number).toBe('NEW-2027-0002');
  });

  it('keeps the chain quote → delivery note → invoice pointing one step back', async () => {
    const quoteId = await source('DEVIS', 'DEV-2027-0001');
    const noteId = await deriveDocument(quoteId, quoteConversionIn('BON_LIVRAISON', 'fr'), 'BL-2027-0001');
    const invoiceId = await deriveDocument(noteId, DELIVERY_NOTE_TO_INVOICE, 'FAC-2027-0001');

    expect((await header(invoiceId)).converted_from_id).toBe(noteId);
    expect([(await header(quoteId)).status, (await header(noteId)).status]).toEqual([
      'CONVERTED',
      'CONVERTED',
    ]);
    expect(await paymentsOf(invoiceId)).toEqual([]);
    expect(await linesOf(invoiceId)).toEqual(copiedLines);
  });
});
