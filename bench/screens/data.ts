// The data the screen benchmarks generate: a wholesaler's file at the size a benchmark asks for, written
// through the app's own bridge on top of the screenshots' company.

import type { App } from '../../e2e/support/app';
import { seedCompany, WORKSPACE_ID } from '../../e2e/screenshots/fixture';

const DB = 'sqlite:local_erp.db';

// The bridge numbers parameters in order of first appearance: the count comes first.
// Documents of the five kinds over the last year, spread over the fixture's clients, two lines each; the
// lines of the last month are what the stock alerts add up.
const GENERATE_DOCUMENTS = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, due_date,
                        subtotal, tax_amount, total, status, created_at, updated_at)
  SELECT 'doc-bench-' || n, 'user-atlas-owner', 'cl-' || (1 + n % 4), $2,
         CASE n % 5 WHEN 0 THEN 'AVOIR' WHEN 1 THEN 'DEVIS' WHEN 2 THEN 'BON_LIVRAISON' WHEN 3 THEN 'PROFORMA' ELSE 'FACTURE' END,
         printf('BENCH-%06d', n), date('now', '-' || (n % 365) || ' days'), date('now', '-' || (n % 365) || ' days', '+14 days'),
         (n % 9000) + 100, ((n % 9000) + 100) * 0.2, ((n % 9000) + 100) * 1.2,
         CASE n % 3 WHEN 0 THEN 'DRAFT' WHEN 1 THEN 'SENT' ELSE 'PAID' END,
         datetime('now', '-' || (n % 365) || ' days', '-' || (n % 1440) || ' minutes'),
         datetime('now', '-' || (n % 365) || ' days')
    FROM seq`;
const GENERATE_LINES = `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit,
                                                   vat_rate, created_at, updated_at)
  SELECT id || '-l' || k, id, 'Article', 2, subtotal / 4, subtotal / 2,
         CASE k WHEN 1 THEN '6111245001012' ELSE '6111069000127' END, 'pièce', 0.2, created_at, created_at
    FROM invoices, (SELECT 1 AS k UNION ALL SELECT 2)
   WHERE id LIKE 'doc-bench-%'`;
// Invoices only, spread over the fixture's clients and the year 2025, with two lines each: the invoices
// list at a wholesaler's size.
const GENERATE_INVOICES = `WITH RECURSIVE seq(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM seq WHERE n < $1)
  INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date, due_date,
                        subtotal, tax_amount, total, status, notes, created_at, updated_at)
  SELECT 'inv-bench-' || n, 'user-atlas-owner', 'cl-' || (1 + n % 4), $2, 'FACTURE', printf('FAC-2025-%06d', n),
         date('2025-01-01', '+' || (n % 360) || ' days'), date('2025-01-15', '+' || (n % 360) || ' days'),
         (n % 9000) + 100, ((n % 9000) + 100) * 0.2, ((n % 9000) + 100) * 1.2,
         CASE n % 3 WHEN 0 THEN 'DRAFT' WHEN 1 THEN 'SENT' ELSE 'PAID' END, '',
         datetime('2025-01-01', '+' || n || ' minutes'), datetime('2025-01-01', '+' || n || ' minutes')
    FROM seq`;
const GENERATE_INVOICE_LINES = `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku,
                                                           unit, vat_rate, created_at, updated_at)
  SELECT id || '-l' || k, id, 'Article', 2, subtotal / 4, subtotal / 2, '6111245001012', 'pièce', 0.2,
         created_at, created_at
    FROM invoices, (SELECT 1 AS k UNION ALL SELECT 2)
   WHERE id LIKE 'inv-bench-%'`;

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
  if (size.documents) {
    await run(app, GENERATE_DOCUMENTS, [size.documents, WORKSPACE_ID]);
    await run(app, GENERATE_LINES, []);
  }
  if (size.invoices) {
    await run(app, GENERATE_INVOICES, [size.invoices, WORKSPACE_ID]);
    await run(app, GENERATE_INVOICE_LINES, []);
  }
  if (size.payments) await run(app, GENERATE_PAYMENTS, [size.payments, WORKSPACE_ID]);
  if (size.products) await run(app, GENERATE_PRODUCTS, [size.products, WORKSPACE_ID]);
  if (size.clients) await run(app, GENERATE_CLIENTS, [size.clients, WORKSPACE_ID]);
}
