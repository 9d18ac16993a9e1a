// The data the screen benchmarks generate: a wholesaler's file at the size a benchmark asks for, written
// through the app's own bridge on top of the screenshots' company.

import type { App } from '../../e2e/support/app';
import { seedCompany, WORKSPACE_ID } from '../../e2e/screenshots/fixture';
import { documentBatchStatements, type SeedDocument, type SeedLine } from '../../e2e/support/seed';
import type { DocumentTypeCode } from '../../ui/documents/kinds';

const DB = 'sqlite:local_erp.db';

// Documents of the five kinds over the last year, spread over the fixture's clients, two lines each (oil and
// sugar at 20 %), their amounts as the document model computes them; the lines of the last month are
// what the stock alerts add up.
const KINDS: readonly DocumentTypeCode[] = ['AVOIR', 'DEVIS', 'BON_LIVRAISON', 'PROFORMA', 'FACTURE'];
const STATUSES = ['DRAFT', 'SENT', 'PAID'] as const;
const DOCUMENTS_PER_BATCH = 5_000;

const article = (sku: string, unitPrice: number): SeedLine => ({
  sku,
  description: 'Article',
  quantity: 2,
  unitPrice,
  vatRate: 0.2,
  unit: 'pièce',
});

function generatedDocument(n: number): SeedDocument {
  const daysAgo = n % 365;
  const price = ((n % 9000) + 100) / 4;
  return {
    id: `doc-bench-${n}`,
    type: KINDS[n % 5] ?? 'FACTURE',
    number: `BENCH-${String(n).padStart(6, '0')}`,
    clientId: `cl-${1 + (n % 4)}`,
    status: STATUSES[n % 3] ?? 'DRAFT',
    issueDate: { hoursAgo: 24 * daysAgo },
    dueDate: { hoursAgo: 24 * (daysAgo - 14) },
    createdAt: { hoursAgo: 24 * daysAgo + (n % 1440) / 60 },
    lines: [article('6111245001012', price), article('6111069000127', price)],
  };
}

/** Day `days` after `start` ("2025-01-01"), as a stored date. */
const dayAfter = (start: string, days: number) =>
  new Date(Date.parse(`${start}T00:00:00Z`) + days * 86_400_000).toISOString().slice(0, 10);

/** Invoices only, spread over the fixture's clients and the year 2025: the invoices list at a wholesaler's size. */
function generatedInvoice(n: number): SeedDocument {
  const oil = article('6111245001012', ((n % 9000) + 100) / 4);
  const made = new Date(Date.parse('2025-01-01T00:00:00Z') + n * 60_000).toISOString();
  return {
    id: `inv-bench-${n}`,
    type: 'FACTURE',
    number: `FAC-2025-${String(n).padStart(6, '0')}`,
    clientId: `cl-${1 + (n % 4)}`,
    status: STATUSES[n % 3] ?? 'DRAFT',
    issueDate: dayAfter('2025-01-01', n % 360),
    dueDate: dayAfter('2025-01-15', n % 360),
    createdAt: `${made.slice(0, 10)} ${made.slice(11, 19)}`,
    lines: [oil, oil],
  };
}

async function generateDocuments(
  app: App,
  count: number,
  generated: (n: number) => SeedDocument,
): Promise<void> {
  const owner = { userId: 'user-atlas-owner', workspaceId: WORKSPACE_ID };
  for (let first = 1; first <= count; first += DOCUMENTS_PER_BATCH) {
    const last = Math.min(count, first + DOCUMENTS_PER_BATCH - 1);
    const batch = Array.from({ length: last - first + 1 }, (_, index) => generated(first + index));
    for (const [query, values] of documentBatchStatements(batch, owner)) await run(app, query, values);
  }
}

// The bridge numbers parameters in order of first appearance: the count comes first.
// Cheques and bills due from two months ago to four months ahead, in every collection place.
const GENERATE_PAYMENTS = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, status, cheque_number,
                        bank_name, drawer_name, due_date, deposit_status, created_at, updated_at)
  SELECT 'pay-bench-' || n, 'doc-bench-' || (n * 10), 'cl-' || (1 + n % 4), 'user-atlas-owner', $2,
         (n % 5000) + 250.5, CASE n % 3 WHEN 0 THEN 'TRAITE' ELSE 'CHECK' END, 'PENDING',
         CASE WHEN n % 17 = 0 THEN NULL ELSE printf('CHQ %07d', n) END,
         CASE WHEN n % 23 = 0 THEN NULL ELSE 'Attijariwafa Bank' END, 'Tireur ' || n,
         date('now', ((n % 180) - 60) || ' days'),
         CASE n % 4 WHEN 0 THEN 'PORTEFEUILLE' WHEN 1 THEN 'REMIS_ENCAISSEMENT' WHEN 2 THEN 'ENCAISSE' ELSE NULL END,
         datetime('now', '-' || (n % 90) || ' days'), datetime('now', '-' || (n % 90) || ' days')
    FROM seq`;

// One statement generates the catalogue: article codes, designations, prices, rates and stock that vary
// like a real one's. The bridge numbers parameters in order of first appearance: the count comes first.
const GENERATE_PRODUCTS = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, vat_rate, unit, stock, is_active,
                        created_at, updated_at)
  SELECT 'prod-bench-' || n, $2, printf('ART-%06d', n), 'Article de gros numéro ' || n,
         (n % 977) + 0.25, CASE n % 4 WHEN 0 THEN 0.2 WHEN 1 THEN 0.14 WHEN 2 THEN 0.1 ELSE 0.07 END,
         'pièce', n % 350, 1, datetime('now'), datetime('now')
    FROM seq`;

// Clients of the current workspace with names, addresses and tax numbers that vary like a real file's.
const GENERATE_CLIENTS = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO clients (id, user_id, workspace_id, name, email, phone, city, ice, status, created_at, updated_at)
  SELECT 'cl-bench-' || n, 'user-atlas-owner', $2, 'Client de gros ' || n, 'client' || n || '@exemple.ma',
         printf('0522 %06d', n), CASE n % 4 WHEN 0 THEN 'Casablanca' WHEN 1 THEN 'Rabat' WHEN 2 THEN 'Agadir' ELSE 'Fès' END,
         printf('%015d', n), 'ACTIVE', datetime('now', '-' || n || ' minutes'), datetime('now')
    FROM seq`;

async function run(app: App, query: string, values: unknown[]): Promise<void> {
  const reply = await app.invoke('plugin:sql|execute', { db: DB, query, values });
  if (!reply.ok) throw new Error(`generating the data failed: ${reply.error}`);
}

export interface FileSize {
  /** Documents of every kind, with two lines each. */
  documents?: number;
  /** Invoices only, of 2025, with two lines each. */
  invoices?: number;
  /** Cheques and bills of the current workspace. */
  payments?: number;
  /** Products beside the company's own. */
  products?: number;
  /** Clients beside the company's own. */
  clients?: number;
}

/** Seeds the company into `app`'s database and generates `size` on top of it. */
export async function generateFile(app: App, size: FileSize): Promise<void> {
  await seedCompany(app);
  if (size.documents) await generateDocuments(app, size.documents, generatedDocument);
  if (size.invoices) await generateDocuments(app, size.invoices, generatedInvoice);
  if (size.payments) await run(app, GENERATE_PAYMENTS, [size.payments, WORKSPACE_ID]);
  if (size.products) await run(app, GENERATE_PRODUCTS, [size.products, WORKSPACE_ID]);
  if (size.clients) await run(app, GENERATE_CLIENTS, [size.clients, WORKSPACE_ID]);
}
