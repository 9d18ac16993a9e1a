// The document writes and reads against the real SQL bridge: saves whole or not at all, edits that retire
// their old lines, derivation signs, the deletion rule, numbers and the price history.

import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';

import { createIds } from '../data/ids';
import { execute, select } from '../data/sql';
import { clearDocuments, line, startWithWorkspace } from '../testing/documentFixtures';
import { type Harness, harnessAvailable } from '../testing/harness';
import { instrumentsDisagree, loadInvoiceInstruments } from '../payments/model';
import { CREDIT_NOTE_FROM_INVOICE, type DocumentDraft } from './model';
import {
  checkPriceAnomaly,
  countDocuments,
  deleteDocument,
  deriveDocument,
  documentPosition,
  listDocuments,
  loadClientOptions,
  loadDocumentForEdit,
  proposeNumber,
  saveDocument,
} from './queries';

const now = "datetime('now')";
type Row = Record<string, unknown>;

const draft = (fields: Partial<DocumentDraft> = {}): DocumentDraft => ({
  type: 'FACTURE',
  number: 'FAC-2027-0001',
  clientId: 'client-1',
  issueDate: '2027-01-05',
  dueDate: '2027-01-19',
  notes: '',
  lines: [line('A', 10, 45), line('B', 3, 12.5, 0)],
  ...fields,
});

const header = async (id: string) =>
  (await select<Row>('SELECT * FROM invoices WHERE id = $1', [id]))[0] as Row;
const linesOf = (id: string, deleted = false) =>
  select<Row>(
    `SELECT * FROM line_items WHERE invoice_id = $1 AND deleted_at IS ${deleted ? 'NOT ' : ''}NULL ORDER BY rowid`,
    [id],
  );

async function addDocument(id: string, number: string, fields: Partial<Record<string, string>> = {}) {
  await execute(
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date,
                           status, converted_from_id, deleted_at, created_at, updated_at)
     VALUES ($1, 'user-1', $2, 'ws-1', $3, $4, '2027-01-01', $5, $6, $7, $8, $8)`,
    [
      id,
      fields.client ?? 'client-1',
      fields.type ?? 'FACTURE',
      number,
      fields.status ?? 'DRAFT',
      fields.from ?? null,
      fields.deleted ?? null,
      fields.created ?? '2027-01-01 10:00:00',
    ],
  );
}

describe.skipIf(!harnessAvailable())('documents against the SQL bridge', () => {
  let harness: Harness;

  beforeAll(async () => {
    harness = await startWithWorkspace();
    for (const [id, name] of [
      ['client-1', 'Épicerie Atlas'],
      ['client-2', 'Bazar du Sud'],
    ]) {
      await execute(
        `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)
         VALUES ($1, 'user-1', 'ws-1', $2, $1, ${now}, ${now})`,
        [id as string, name as string],
      );
    }
  });
  afterAll(() => harness.stop());
  beforeEach(async () => {
    await clearDocuments();
    await execute('DELETE FROM products');
  });

  it('saves a new invoice whole: header, totals in two decimals and its lines', async () => {
    const saved = await saveDocument(draft(), null);
    expect(saved).toMatchObject({ ok: true });
    const id = saved.documentId as string;
    expect(id).toMatch(/^inv-\d+$/);
    expect(await header(id)).toMatchObject({
      document_type: 'FACTURE',
      invoice_number: 'FAC-2027-0001',
      title: 'Wholesale Offline Sale',
      description: 'Offline Sale',
      issue_date: '2027-01-05',
      subtotal: 487.5,
      tax_amount: 90,
      total: 577.5,
      status: 'DRAFT',
      payment_status: 'PENDING',
      currency: 'MAD',
      workspace_id: 'ws-1',
      user_id: 'user-1',
      is_dirty: 1,
    });
    const lines = await linesOf(id);
    expect(lines.map((row) => [row.sku, row.quantity, row.unit_price, row.amount, row.vat_rate])).toEqual([
      ['A', 10, 45, 450, 0.2],
      ['B', 3, 12.5, 37.5, 0],
    ]);
  });

  it('edits by retiring the old lines (kept, dirty, for synchronisation) and writing new ones', async () => {
    const { documentId } = await saveDocument(draft(), null);
    const id = documentId as string;
    const before = await linesOf(id);
    await execute('UPDATE line_items SET is_dirty = 0');
    await execute(
      `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, created_at, updated_at)
       VALUES ('pay-1', $1, 'client-1', 'user-1', 'ws-1', 577.5, 'CHECK', ${now}, ${now}),
              ('pay-2', $1, 'client-1', 'user-1', 'ws-1', 100, 'CASH', ${now}, ${now})`,
      [id],
    );

    const edited = await saveDocument(draft({ lines: [line('A', 20, 40)], notes: 'Livré' }), id);
    expect(edited.ok).toBe(true);

    expect(await header(id)).toMatchObject({ subtotal: 800, tax_amount: 160, total: 960, notes: 'Livré' });
    const retired = await linesOf(id, true);
    expect(retired.map((row) => [row.id, row.is_dirty])).toEqual(before.map((row) => [row.id, 1]));
    const current = await linesOf(id);
    expect(current.map((row) => row.amount)).toEqual([800]);
    expect(before.map((row) => row.id)).not.toContain(current[0]?.id);
    const payments = await select<Row>('SELECT id, amount FROM payments ORDER BY id');
    expect(payments.map((row) => [row.id, row.amount])).toEqual([
      ['pay-1', 960],
      ['pay-2', 100],
    ]);
    const loaded = await loadDocumentForEdit(id);
    expect(loaded?.lines.map((stored) => stored.quantity)).toEqual([20]);
  });

  it('leaves the placeholder clients out of the pickers, except when asked (credit notes)', async () => {
    await execute(
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)
       VALUES ('unknown_client', 'user-1', 'ws-1', 'Client X', 'x@x.ma', ${now}, ${now}),
              ('c-placeholder', 'user-1', 'ws-1', 'Unknown Client', 'u@x.ma', ${now}, ${now})`,
    );
    try {
      expect((await loadClientOptions(false)).map((client) => client.name)).toEqual([
        'Bazar du Sud',
        'Épicerie Atlas',
      ]);
      expect((await loadClientOptions(true)).map((client) => client.id)).toEqual([
        'client-2',
        'unknown_client',
        'c-placeholder',
        'client-1',
      ]);
    } finally {
      await execute("DELETE FROM clients WHERE id IN ('unknown_client', 'c-placeholder')");
    }
  });

  it('writes an edited issue date', async () => {
    const { documentId } = await saveDocument(draft(), null);
    const id = documentId as string;
    expect((await saveDocument(draft({ issueDate: '2027-02-10' }), id)).ok).toBe(true);
    expect(await header(id)).toMatchObject({ issue_date: '2027-02-10', due_date: '2027-01-19' });
  });

  // The edit below raises the total from 577.50 to 960.00.
  it.each([
    ['a lone cheque held without details follows the total', [{}], [960], false],
    ['a lone bill held with a NULL place follows it too', [{ method: 'TRAITE' }], [960], false],
    ['two cheques keep their partial amounts', [{ amount: 300 }, { amount: 277.5 }], [300, 277.5], true],
    ['a cheque with its number entered keeps its amount', [{ number: 'CHQ-1' }], [577.5], true],
    ['a cheque handed to the bank keeps its amount', [{ place: 'REMIS_ENCAISSEMENT' }], [577.5], true],
  ])('%s', async (_case, instruments, amounts, disagree) => {
    const { documentId } = await saveDocument(draft(), null);
    const id = documentId as string;
    for (const [index, instrument] of (
      instruments as { amount?: number; method?: string; number?: string; place?: string }[]
    ).entries()) {
      await execute(
        `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, cheque_number,
                               deposit_status, is_dirty, created_at, updated_at)
         VALUES ($1, $2, 'client-1', 'user-1', 'ws-1', $3, $4, $5, $6, 0, ${now}, ${now})`,
        [
          `pay-${index}`,
          id,
          instrument.amount ?? 577.5,
          instrument.method ?? 'CHECK',
          instrument.number ?? null,
          instrument.place ?? null,
        ],
      );
    }
    expect((await saveDocument(draft({ lines: [line('A', 20, 40)] }), id)).ok).toBe(true);
    const stored = await select<Row>('SELECT amount, is_dirty FROM payments ORDER BY id');
    expect(stored.map((row) => row.amount)).toEqual(amounts);
    expect(stored.every((row) => row.is_dirty === (disagree ? 0 : 1))).toBe(true);
    expect(instrumentsDisagree(await loadInvoiceInstruments(id), 96_000)).toBe(disagree);
  });

  it('leaves the old document intact when a line of the edit cannot be written', async () => {
    const { documentId } = await saveDocument(draft(), null);
    const id = documentId as string;
    const before = { header: await header(id), lines: await linesOf(id) };
    // The same ids source for every line: the second insert breaks the primary key.
    const stuck = { ...createIds(), lineItemIds: () => () => 'item-1-1' };

    const failed = await saveDocument(
      draft({ number: 'FAC-2027-0099', lines: [line('A', 1, 1), line('B', 1, 1)] }),
      id,
      stuck,
    );

    expect(failed.ok).toBe(false);
    expect(failed.ok ? '' : failed.error).toMatch(/^Failed to save invoice offline\. \(.*UNIQUE/);
    expect(await header(id)).toEqual(before.header);
    expect(await linesOf(id)).toEqual(before.lines);
    expect(await linesOf(id, true)).toEqual([]);
  });

  it('refuses a number another document holds, writing nothing', async () => {
    await addDocument('bl-1', 'FAC-2027-0001', { type: 'BON_LIVRAISON', deleted: '2027-01-02 00:00:00' });
    const failed = await saveDocument(draft(), null);
    expect(failed.ok).toBe(false);
    expect(await select('SELECT id FROM line_items')).toEqual([]);
  });

  it('saves 500 lines in one go, each with its own id', async () => {
    const many = Array.from({ length: 500 }, (_, index) => line(`S${index}`, 1, 1));
    const { ok, documentId } = await saveDocument(draft({ lines: many }), null);
    expect(ok).toBe(true);
    const [row] = await select<Row>(
      'SELECT COUNT(DISTINCT id) AS n, SUM(amount) AS s FROM line_items WHERE invoice_id = $1',
      [documentId as string],
    );
    expect(row).toEqual({ n: 500, s: 500 });
  });

  it('derives a credit note with negated amounts and positive quantities, leaving the invoice be', async () => {
    const { documentId } = await saveDocument(draft({ lines: [line('A', 2, 100)], notes: 'Retour' }), null);
    const invoiceId = documentId as string;
    await execute("UPDATE invoices SET status = 'SENT' WHERE id = $1", [invoiceId]);
    const invoiceBefore = await header(invoiceId);

    const creditId = await deriveDocument(invoiceId, CREDIT_NOTE_FROM_INVOICE, 'AV-2027-0001');

    expect(creditId).toMatch(/^av-\d+$/);
    expect(await header(creditId)).toMatchObject({
      document_type: 'AVOIR',
      invoice_number: 'AV-2027-0001',
      title: 'Credit Note for Invoice FAC-2027-0001',
      description: 'Credit note generated from Invoice FAC-2027-0001',
      original_invoice_id: invoiceId,
      client_id: 'client-1',
      notes: 'Retour',
      subtotal: -200,
      tax_amount: -40,
      total: -240,
      status: 'DRAFT',
      livreur_id: null,
    });
    expect((await linesOf(creditId)).map((row) => [row.quantity, row.unit_price, row.amount])).toEqual([
      [2, -100, -200],
    ]);
    expect(await header(invoiceId)).toEqual(invoiceBefore);
    await expect(deriveDocument(invoiceId, CREDIT_NOTE_FROM_INVOICE, 'AV-2027-0001')).rejects.toMatch(
      /UNIQUE/,
    );
    expect(await countDocuments({ type: 'AVOIR', filter: '' })).toBe(1);
  });

  it.each([
    ['an invoice sets a converted source back to SENT', 'FACTURE', 'CONVERTED', 'SENT'],
    ['an invoice leaves a source that is no longer converted', 'FACTURE', 'DRAFT', 'DRAFT'],
    ['a delivery note sets its source back to SENT from any status', 'BON_LIVRAISON', 'DRAFT', 'SENT'],
    ['a credit note leaves everything else', 'AVOIR', 'CONVERTED', 'CONVERTED'],
  ] as const)('deleting %s', async (_name, type, sourceStatus, expected) => {
    await addDocument('quote-1', 'DEV-2027-0001', { type: 'DEVIS', status: sourceStatus });
    await addDocument('doc-1', 'X-1', { type, from: 'quote-1' });
    await execute(
      "INSERT INTO line_items (id, invoice_id, description, unit_price, created_at, updated_at) VALUES ('l1', 'doc-1', 'x', 1, datetime('now'), datetime('now'))",
    );

    await deleteDocument({ id: 'doc-1', type, convertedFromId: 'quote-1' });

    const deleted = await header('doc-1');
    expect(deleted.is_dirty).toBe(1);
    expect(deleted.deleted_at).toMatch(/^\d{4}-\d\d-\d\d /);
    expect((await header('quote-1')).status).toBe(expected);
    expect(await linesOf('doc-1')).toHaveLength(1);
  });

  it('proposes the counter after the highest of this prefix and year', async () => {
    const at = new Date(2027, 0, 1, 0, 30);
    expect(await proposeNumber('FACTURE', at)).toBe('FAC-2027-0001');
    await addDocument('a', 'FAC-2027-0001');
    await addDocument('b', 'FAC-2027-0007'); // a gap
    await addDocument('c', 'FAC-2027-0005', { deleted: '2027-01-02 00:00:00' });
    await addDocument('d', 'FAC-2026-0450'); // last year
    await addDocument('e', 'AV-2027-0900', { type: 'AVOIR' }); // another prefix
    await addDocument('f', 'FAC-2027-12B'); // hand-made, not a counter
    await addDocument('g', 'FAC-2027-00012'); // hand-made, five digits
    await addDocument('h', 'FAC-20270-0500'); // not this prefix
    await addDocument('i', 'FAC-2027-123456789012'); // someone's own numbering, too long to count
    expect(await proposeNumber('FACTURE', at)).toBe('FAC-2027-0013');
    expect(await proposeNumber('AVOIR', at)).toBe('AV-2027-0901');
    expect(await proposeNumber('FACTURE', new Date(2028, 5, 1))).toBe('FAC-2028-0001');
  });

  it('lists newest first with search on number or client, ignoring case and accents, and finds a row position', async () => {
    await addDocument('inv-1', 'FAC-2027-0001', { created: '2027-01-01 09:00:00' });
    await addDocument('inv-2', 'FAC-2027-0002', { created: '2027-01-02 09:00:00', client: 'client-2' });
    await addDocument('inv-3', 'FAC-2027-0003', { created: '2027-01-03 09:00:00' });
    await addDocument('inv-4', 'FAC-2027-0004', {
      created: '2027-01-04 09:00:00',
      deleted: '2027-01-05 00:00:00',
    });
    await addDocument('av-1', 'AV-2027-0001', { type: 'AVOIR' });
    await addDocument('inv-5', 'FAC-2027-5%', { created: '2027-01-05 09:00:00' });

    const numbers = async (filter: string) =>
      (await listDocuments({ type: 'FACTURE', filter })).map((row) => row.number);
    expect(await numbers('')).toEqual(['FAC-2027-5%', 'FAC-2027-0003', 'FAC-2027-0002', 'FAC-2027-0001']);
    expect(await numbers('bazar')).toEqual(['FAC-2027-0002']);
    expect(await numbers('ATLAS')).toEqual(['FAC-2027-5%', 'FAC-2027-0003', 'FAC-2027-0001']);
    expect(await numbers('fac-2027-000')).toEqual(['FAC-2027-0003', 'FAC-2027-0002', 'FAC-2027-0001']);
    expect(await numbers('5%')).toEqual(['FAC-2027-5%']);
    // The client is "Épicerie Atlas": typed without its accent, in capitals, or as written.
    for (const typed of ['epicerie', 'ÉPICERIE', 'épicerie', 'EPICERIE ATLAS']) {
      expect(await countDocuments({ type: 'FACTURE', filter: typed })).toBe(3);
    }
    expect(await countDocuments({ type: 'FACTURE', filter: 'atlas' })).toBe(3);
    expect((await listDocuments({ type: 'FACTURE', filter: '' }, 1, 2)).map((row) => row.number)).toEqual([
      'FAC-2027-0003',
      'FAC-2027-0002',
    ]);
    expect(await documentPosition({ type: 'FACTURE', filter: '' }, 'FAC-2027-0002')).toBe(2);
    expect(await documentPosition({ type: 'FACTURE', filter: '' }, 'FAC-2027-0004')).toBeNull();
  });

  it("searches delivery notes by the driver's name too, never by the plate", async () => {
    await addDocument('bl-1', 'BL-2027-0001', { type: 'BON_LIVRAISON' });
    await addDocument('bl-2', 'BL-2027-0002', { type: 'BON_LIVRAISON' });
    await execute(
      "UPDATE invoices SET livreur_name = 'Youssef Alami', livreur_plate = '12-A-3456' WHERE id = 'bl-1'",
    );
    const numbers = async (filter: string, searchDriver: boolean) =>
      (await listDocuments({ type: 'BON_LIVRAISON', filter, searchDriver })).map((row) => row.number);
    expect(await numbers('alami', true)).toEqual(['BL-2027-0001']);
    expect(await numbers('12-A', true)).toEqual([]);
    expect(await numbers('alami', false)).toEqual([]);
    expect(await countDocuments({ type: 'BON_LIVRAISON', filter: 'youssef', searchDriver: true })).toBe(1);
  });

  it('checks prices against the catalogue and the client history of live lines', async () => {
    await execute(
      `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at)
       VALUES ('prod-A', 'ws-1', 'A', 'A', 100, ${now}, ${now})`,
    );
    expect(await checkPriceAnomaly('A', '', 60)).toMatchObject({ type: 'discount', deviationPercent: 40 });
    const { documentId } = await saveDocument(draft({ lines: [line('A', 1, 80)] }), null);
    // A replaced price is not history.
    await saveDocument(draft({ lines: [line('A', 1, 100)] }), documentId as string);
    expect(await checkPriceAnomaly('A', 'client-1', 75)).toMatchObject({
      type: 'history',
      deviationPercent: 25,
      referencePrice: 100,
    });
    expect(await checkPriceAnomaly('A', 'client-2', 75)).toMatchObject({ type: 'none' });
    // A credit note's negated price is no price the client paid.
    await addDocument('av-1', 'AV-2027-0001', { type: 'AVOIR', created: '2099-01-01 00:00:00' });
    await execute(
      `INSERT INTO line_items (id, invoice_id, description, unit_price, sku, created_at, updated_at)
       VALUES ('l-av', 'av-1', 'A', -100, 'A', ${now}, ${now})`,
    );
    expect(await checkPriceAnomaly('A', 'client-1', 100)).toMatchObject({ type: 'none' });
  });
});
