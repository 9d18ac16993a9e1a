// Parameters are numbered in order of first appearance, as the bridge binds them.
// A small, believable company for the screenshots: one workspace with its identity, its owner, and a
// handful of clients, products, drivers and representatives, written through the app's own bridge.

import type { App } from '../support/app';

const DB = 'sqlite:local_erp.db';
export const WORKSPACE_ID = 'ws-atlas-negoce';
const USER_ID = 'user-atlas-owner';

const STATEMENTS: [string, unknown[]][] = [
  [
    `INSERT INTO workspaces (id, name, type, ice, identifiantFiscal, registreCommerce, taxeProfessionnelle,
       address, city, is_default, is_active, created_at, updated_at)
     VALUES ($1, 'Atlas Négoce SARL', 'BUSINESS', '001525487000089', '40215487', 'RC 125487', '34512874',
       '27, boulevard Zerktouni', 'Casablanca', 1, 1, datetime('now'), datetime('now'))`,
    [WORKSPACE_ID],
  ],
  [
    `INSERT INTO users (id, name, email, created_at, updated_at)
     VALUES ($1, 'Amina Berrada', 'amina@atlas-negoce.ma', datetime('now'), datetime('now'))`,
    [USER_ID],
  ],
  [
    `INSERT INTO workspace_members (id, workspace_id, user_id, role, joined_at, updated_at)
     VALUES ('member-atlas-owner', $1, $2, 'OWNER', datetime('now'), datetime('now'))`,
    [WORKSPACE_ID, USER_ID],
  ],
  [
    `INSERT INTO commerciaux (id, workspace_id, name, email, phone, commission_rate, created_at, updated_at)
     VALUES ('com-1', $1, 'Youssef El Amrani', 'youssef@atlas-negoce.ma', '0661 23 45 67', 0.035, datetime('now'), datetime('now')),
            ('com-2', $1, 'Salma Idrissi', 'salma@atlas-negoce.ma', '0662 98 76 54', 0.02, datetime('now'), datetime('now'))`,
    [WORKSPACE_ID],
  ],
  [
    `INSERT INTO clients (id, user_id, workspace_id, name, email, phone, city, ice, commercial_id, status, created_at, updated_at)
     VALUES ('cl-1', $1, $2, 'Épicerie Al Baraka', 'contact@albaraka.ma', '0522 45 12 78', 'Casablanca', '002154879000045', 'com-1', 'ACTIVE', datetime('now'), datetime('now')),
            ('cl-2', $1, $2, 'Supermarché Anfa', 'achats@anfa-market.ma', '0522 36 98 14', 'Casablanca', '001987452000012', 'com-2', 'ACTIVE', datetime('now'), datetime('now')),
            ('cl-3', $1, $2, 'Droguerie Tazi', 'tazi.droguerie@gmail.com', '0537 70 11 22', 'Rabat', NULL, 'com-1', 'INACTIVE', datetime('now'), datetime('now')),
            ('cl-4', $1, $2, 'Hanout Souss', 'hanout.souss@menara.ma', '0528 84 21 09', 'Agadir', '003214587000031', NULL, 'ACTIVE', datetime('now'), datetime('now'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, vat_rate, unit, stock, created_at, updated_at)
     VALUES ('pr-1', $1, '6111245001012', 'Huile de table 5 L', 89.5, 0.2, 'bidon', 140, datetime('now'), datetime('now')),
            ('pr-2', $1, '6111069000127', 'Sucre en morceaux 1 kg', 12.75, 0.07, 'paquet', 8, datetime('now'), datetime('now')),
            ('pr-3', $1, '6118000110234', 'Thé vert Gunpowder 500 g', 34, 0.2, 'boîte', 0, datetime('now'), datetime('now')),
            ('pr-4', $1, '6111250400918', 'Farine de blé tendre 25 kg', 165, 0, 'sac', 52, datetime('now'), datetime('now')),
            ('pr-5', $1, '6111032004561', 'Eau minérale 1,5 L (pack de 6)', 21.6, 0.2, 'pack', 310, datetime('now'), datetime('now'))`,
    [WORKSPACE_ID],
  ],
  [
    `INSERT INTO livreurs (id, workspace_id, name, phone, license_plate, created_at, updated_at)
     VALUES ('dr-1', $1, 'Hassan Ouali', '0663 11 22 33', '12345-A-6', datetime('now'), datetime('now')),
            ('dr-2', $1, 'Karim Benjelloun', '0664 44 55 66', '67890-B-1', datetime('now'), datetime('now'))`,
    [WORKSPACE_ID],
  ],
  // Documents: invoices of the last weeks in each status, a typed and a derived credit note, a cheque.
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('inv-s1', $1, 'cl-1', $2, 'FACTURE', 'FAC-2026-0001', 'Wholesale Offline Sale', 'Offline Sale', '2026-11-03', '2026-11-17', 2913.0, 483.15,
       3396.15, 'MAD', 'PAID', 'PENDING', 'Livraison au dépôt de Derb Omar.', 'dr-1', 'Hassan Ouali', '12345-A-6',
       'com-1', 0.035, 101.96, NULL, 0,
       datetime('now', '-1000 hours'), datetime('now', '-1000 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s1-l0', 'inv-s1', 'Huile de table 5 L', 24, 89.5, 2148.0, '6111245001012', 'bidon', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s1-l1', 'inv-s1', 'Sucre en morceaux 1 kg', 60, 12.75, 765.0, '6111069000127', 'paquet', 0.07, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('inv-s2', $1, 'cl-2', $2, 'FACTURE', 'FAC-2026-0002', 'Wholesale Offline Sale', 'Offline Sale', '2026-11-09', '2026-11-23', 2592.0, 518.4,
       3110.4, 'MAD', 'PAID', 'PENDING', '', 'dr-2', 'Karim Benjelloun', '67890-B-1',
       'com-2', 0.02, 51.84, NULL, 0,
       datetime('now', '-860 hours'), datetime('now', '-860 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s2-l0', 'inv-s2', 'Eau minérale 1,5 L (pack de 6)', 120, 21.6, 2592.0, '6111032004561', 'pack', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('inv-s3', $1, 'cl-4', $2, 'FACTURE', 'FAC-2026-0003', 'Wholesale Offline Sale', 'Offline Sale', '2026-11-18', '2026-12-02', 7620.0, 204.0,
       7824.0, 'MAD', 'SENT', 'PENDING', '', NULL, NULL, NULL,
       NULL, 0, 0.0, NULL, 0,
       datetime('now', '-640 hours'), datetime('now', '-640 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s3-l0', 'inv-s3', 'Farine de blé tendre 25 kg', 40, 165, 6600.0, '6111250400918', 'sac', 0, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s3-l1', 'inv-s3', 'Thé vert Gunpowder 500 g', 30, 34, 1020.0, '6118000110234', 'boîte', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('inv-s4', $1, 'cl-3', $2, 'FACTURE', 'FAC-2026-0004', 'Wholesale Offline Sale', 'Offline Sale', '2026-11-25', '2026-12-09', 895.0, 179.0,
       1074.0, 'MAD', 'SENT', 'PENDING', 'Paiement par chèque à 30 jours.', 'dr-1', 'Hassan Ouali', '12345-A-6',
       'com-1', 0.035, 31.33, NULL, 0,
       datetime('now', '-470 hours'), datetime('now', '-470 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s4-l0', 'inv-s4', 'Huile de table 5 L', 10, 89.5, 895.0, '6111245001012', 'bidon', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('inv-s5', $1, 'cl-1', $2, 'FACTURE', 'FAC-2026-0005', 'Wholesale Offline Sale', 'Offline Sale', '2026-12-02', '2026-12-16', 2719.8, 378.21,
       3098.01, 'MAD', 'DRAFT', 'PENDING', '', 'dr-2', 'Karim Benjelloun', '67890-B-1',
       'com-1', 0.035, 95.19, NULL, 0,
       datetime('now', '-300 hours'), datetime('now', '-300 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s5-l0', 'inv-s5', 'Sucre en morceaux 1 kg', 100, 12.75, 1275.0, '6111069000127', 'paquet', 0.07, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s5-l1', 'inv-s5', 'Eau minérale 1,5 L (pack de 6)', 48, 21.6, 1036.8, '6111032004561', 'pack', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s5-l2', 'inv-s5', 'Thé vert Gunpowder 500 g', 12, 34, 408.0, '6118000110234', 'boîte', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('inv-s6', $1, 'cl-2', $2, 'FACTURE', 'FAC-2026-0006', 'Wholesale Offline Sale', 'Offline Sale', '2026-12-08', '2026-12-22', 4125.0, 0.0,
       4125.0, 'MAD', 'SENT', 'PENDING', '', NULL, NULL, NULL,
       'com-2', 0.02, 82.5, NULL, 0,
       datetime('now', '-150 hours'), datetime('now', '-150 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s6-l0', 'inv-s6', 'Farine de blé tendre 25 kg', 25, 165, 4125.0, '6111250400918', 'sac', 0, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('inv-s7', $1, 'cl-4', $2, 'FACTURE', 'FAC-2026-0007', 'Wholesale Offline Sale', 'Offline Sale', '2026-12-12', '2026-12-26', 1185.0, 237.0,
       1422.0, 'MAD', 'DRAFT', 'PENDING', '', 'dr-1', 'Hassan Ouali', '12345-A-6',
       NULL, 0, 0.0, NULL, 0,
       datetime('now', '-60 hours'), datetime('now', '-60 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s7-l0', 'inv-s7', 'Huile de table 5 L', 6, 89.5, 537.0, '6111245001012', 'bidon', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s7-l1', 'inv-s7', 'Eau minérale 1,5 L (pack de 6)', 30, 21.6, 648.0, '6111032004561', 'pack', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('inv-s8', $1, 'cl-1', $2, 'FACTURE', 'FAC-2026-0008', 'Wholesale Offline Sale', 'Offline Sale', '2026-12-15', '2026-12-29', 680.0, 136.0,
       816.0, 'MAD', 'DRAFT', 'PENDING', '', 'dr-2', 'Karim Benjelloun', '67890-B-1',
       'com-1', 0.035, 23.8, NULL, 0,
       datetime('now', '-5 hours'), datetime('now', '-5 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('inv-s8-l0', 'inv-s8', 'Thé vert Gunpowder 500 g', 20, 34, 680.0, '6118000110234', 'boîte', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('avoir-s1', $1, 'cl-2', $2, 'AVOIR', 'AV-2026-0001', 'Offline Credit Note Document', 'Offline Credit Note', '2026-12-10', '2026-12-10', 216.0, 43.2,
       259.2, 'MAD', 'DRAFT', 'PENDING', 'Retour de 10 packs abîmés.', NULL, NULL, NULL,
       NULL, 0, 0.0, NULL, 0,
       datetime('now', '-120 hours'), datetime('now', '-120 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('avoir-s1-l0', 'avoir-s1', 'Eau minérale 1,5 L (pack de 6)', 10, 21.6, 216.0, '6111032004561', 'pack', 0.2, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
       issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
       livreur_name, livreur_plate, commercial_id, commission_rate, commission_amount, original_invoice_id, is_dirty,
       created_at, updated_at)
     VALUES ('av-s2', $1, 'cl-1', $2, 'AVOIR', 'AV-2026-0002', 'Credit Note for Invoice FAC-2026-0001', 'Credit note generated from Invoice FAC-2026-0001', '2026-12-14', '2026-12-28', -102.0, -7.14,
       -109.14, 'MAD', 'DRAFT', 'PENDING', 'Livraison au dépôt de Derb Omar.', NULL, NULL, NULL,
       NULL, 0, 0.0, 'inv-s1', 0,
       datetime('now', '-30 hours'), datetime('now', '-30 hours'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate, created_at, updated_at)
     VALUES ('av-s2-l0', 'av-s2', 'Sucre en morceaux 1 kg', 8, -12.75, -102.0, '6111069000127', 'paquet', 0.07, datetime('now'), datetime('now'))`,
    [],
  ],
  [
    `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, status, cheque_number, bank_name,
       drawer_name, due_date, created_at, updated_at)
     VALUES ('pay-s1', 'inv-s4', 'cl-3', $1, $2, 1074, 'CHECK', 'PENDING', '4587120', 'Attijariwafa Bank', 'Droguerie Tazi',
       '2026-12-24', datetime('now'), datetime('now'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  // The sales chain: quotes (one converted into a delivery note), pro forma invoices, delivery notes.
  ...salesDocuments(),
  // The portfolio: cheques and bills in every place, one overdue, one just made by a conversion.
  [
    `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, status, cheque_number,
       bank_name, drawer_name, due_date, deposit_status, created_at, updated_at)
     VALUES ('pay-s2', 'inv-s5', 'cl-1', $1, $2, 1500, 'CHECK', 'PENDING', '0098231', 'BMCE Bank of Africa',
              'Épicerie Al Baraka', date('now', '+9 days'), 'REMIS_ENCAISSEMENT', datetime('now', '-6 days'), datetime('now')),
            ('pay-s3', 'inv-s1', 'cl-1', $1, $2, 3396.15, 'CHECK', 'PENDING', '0076514', 'Banque Populaire',
              NULL, date('now', '-12 days'), 'ENCAISSE', datetime('now', '-30 days'), datetime('now')),
            ('pay-s4', 'inv-s3', 'cl-4', $1, $2, 7824, 'TRAITE', 'PENDING', 'LC-220417', 'CIH Bank',
              'Hanout Souss', date('now', '-4 days'), 'IMPAYE', datetime('now', '-20 days'), datetime('now')),
            ('pay-s5', 'inv-s2', 'cl-2', $1, $2, 3110.4, 'TRAITE', 'PENDING', 'LC-220488', 'Crédit du Maroc',
              'Supermarché Anfa', date('now', '+40 days'), NULL, datetime('now', '-10 days'), datetime('now')),
            ('pay-s6', 'inv-s5', 'cl-1', $1, $2, 1598.01, 'CHECK', 'PENDING', NULL, NULL, NULL, NULL, NULL,
              datetime('now', '-1 days'), datetime('now')),
            ('pay-s7', 'inv-s4', 'cl-3', $1, $2, 850, 'CHECK', 'PENDING', '4587133', 'Attijariwafa Bank',
              NULL, date('now', '-3 days'), 'PORTEFEUILLE', datetime('now', '-15 days'), datetime('now'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  // A bill due this week and without its bank, so the calendar's priority bucket and its compliance mark show.
  [
    `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, status, cheque_number,
       bank_name, drawer_name, due_date, deposit_status, created_at, updated_at)
     VALUES ('pay-s8', 'inv-s6', 'cl-2', $1, $2, 4125, 'TRAITE', 'PENDING', 'LC-220519', NULL, 'Supermarché Anfa',
              date('now', '+3 days'), NULL, datetime('now', '-5 days'), datetime('now'))`,
    [USER_ID, WORKSPACE_ID],
  ],
  // What synchronisation set aside: a number another desktop issued first, a phone changed on two desktops,
  // a product deleted elsewhere while edited here; and one of another workspace, which never shows.
  [
    `INSERT INTO sync_conflicts (workspace_id, kind, row_id, direction, reason, detail, label, theirs, created_at)
     VALUES ($1, 'invoices', 'inv-s5', 'sent', 'number_taken', '{"number":"FAC-2026-0005"}', 'FAC-2026-0005', NULL,
              datetime('now', '-2 minutes')),
            ($1, 'clients', 'cl-2', 'sent', 'edited_on_both', '{"columns":["phone"]}', 'Supermarché Anfa',
              '{"id":"cl-2","phone":"0522 36 00 00"}', datetime('now', '-5 minutes')),
            ($1, 'products', 'pr-3', 'received', 'deleted_elsewhere', '{}', 'Thé vert Gunpowder 500 g',
              '{"id":"pr-3","deleted_at":"2026-12-16T08:00:00.000Z"}', datetime('now', '-9 minutes'))`,
    [WORKSPACE_ID],
  ],
];

/** A document of the chain with its lines: [sku, designation, quantity, price, vat, unit]. */
function salesDocument(
  doc: {
    id: string;
    type: string;
    number: string;
    client: string;
    status: string;
    hoursAgo: number;
    notes?: string;
    from?: string;
    driver?: [string, string, string];
  },
  lines: [string, string, number, number, number, string][],
): [string, unknown[]][] {
  const subtotal = lines.reduce((sum, [, , quantity, price]) => sum + quantity * price, 0);
  const tax = lines.reduce((sum, [, , quantity, price, vat]) => sum + quantity * price * vat, 0);
  const [driverId, driverName, plate] = doc.driver ?? [null, null, null];
  return [
    [
      `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, title, description,
         issue_date, due_date, subtotal, tax_amount, total, currency, status, payment_status, notes, livreur_id,
         livreur_name, livreur_plate, converted_from_id, is_dirty, created_at, updated_at)
       VALUES ($1, $2, $3, $4, $5, $6, 'Offline Document', 'Offline', date('now', $7), date('now', $8), $9, $10, $11,
         'MAD', $12, 'PENDING', $13, $14, $15, $16, $17, 0, datetime('now', $7), datetime('now', $7))`,
      [
        doc.id,
        USER_ID,
        doc.client,
        WORKSPACE_ID,
        doc.type,
        doc.number,
        `-${doc.hoursAgo} hours`,
        `+${24 * 30 - doc.hoursAgo} hours`,
        subtotal,
        tax,
        subtotal + tax,
        doc.status,
        doc.notes ?? '',
        driverId,
        driverName,
        plate,
        doc.from ?? null,
      ],
    ],
    ...lines.map(([sku, designation, quantity, price, vat, unit], index): [string, unknown[]] => [
      `INSERT INTO line_items (id, invoice_id, description, quantity, unit_price, amount, sku, unit, vat_rate,
         created_at, updated_at)
       VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, datetime('now'), datetime('now'))`,
      [`${doc.id}-l${index}`, doc.id, designation, quantity, price, quantity * price, sku, unit, vat],
    ]),
  ];
}

function salesDocuments(): [string, unknown[]][] {
  const OIL: [string, string] = ['6111245001012', 'Huile de table 5 L'];
  const SUGAR: [string, string] = ['6111069000127', 'Sucre en morceaux 1 kg'];
  const TEA: [string, string] = ['6118000110234', 'Thé vert Gunpowder 500 g'];
  const WATER: [string, string] = ['6111032004561', 'Eau minérale 1,5 L (pack de 6)'];
  return [
    ...salesDocument(
      {
        id: 'quote-s1',
        type: 'DEVIS',
        number: 'DEV-2026-0001',
        client: 'cl-2',
        status: 'DRAFT',
        hoursAgo: 50,
        notes: 'Validité du devis : 30 jours. Livraison sous 48 h.',
      },
      [
        [...OIL, 30, 87, 0.2, 'bidon'],
        [...TEA, 48, 34, 0.2, 'boîte'],
      ],
    ),
    ...salesDocument(
      {
        id: 'quote-s2',
        type: 'DEVIS',
        number: 'DEV-2026-0002',
        client: 'cl-1',
        status: 'CONVERTED',
        hoursAgo: 200,
      },
      [
        [...SUGAR, 80, 12.75, 0.07, 'paquet'],
        [...WATER, 50, 21.6, 0.2, 'pack'],
      ],
    ),
    ...salesDocument(
      {
        id: 'quote-s3',
        type: 'DEVIS',
        number: 'DEV-2026-0003',
        client: 'cl-4',
        status: 'SENT',
        hoursAgo: 400,
      },
      [[...WATER, 200, 20.5, 0.2, 'pack']],
    ),
    ...salesDocument(
      {
        id: 'proforma-s1',
        type: 'PROFORMA',
        number: 'PRO-2026-0001',
        client: 'cl-1',
        status: 'DRAFT',
        hoursAgo: 30,
        notes: 'Acompte de 30 % à la commande.',
      },
      [
        [...OIL, 60, 89.5, 0.2, 'bidon'],
        [...SUGAR, 120, 12.75, 0.07, 'paquet'],
      ],
    ),
    ...salesDocument(
      {
        id: 'proforma-s2',
        type: 'PROFORMA',
        number: 'PRO-2026-0002',
        client: 'cl-2',
        status: 'CONVERTED',
        hoursAgo: 300,
      },
      [[...TEA, 24, 34, 0.2, 'boîte']],
    ),
    ...salesDocument(
      {
        id: 'bl-s1',
        type: 'BON_LIVRAISON',
        number: 'BL-2026-0001',
        client: 'cl-1',
        status: 'DRAFT',
        hoursAgo: 150,
        from: 'quote-s2',
        driver: ['dr-1', 'Hassan Ouali', '12345-A-6'],
        notes: 'Marchandise livrée en bon état.',
      },
      [
        [...SUGAR, 80, 12.75, 0.07, 'paquet'],
        [...WATER, 50, 21.6, 0.2, 'pack'],
      ],
    ),
    ...salesDocument(
      {
        id: 'bl-s2',
        type: 'BON_LIVRAISON',
        number: 'BL-2026-0002',
        client: 'cl-4',
        status: 'CONVERTED',
        hoursAgo: 20,
      },
      [[...OIL, 12, 89.5, 0.2, 'bidon']],
    ),
  ];
}

/** Writes the company into the app's database; the page shows it after its next load. */
export async function seedCompany(app: App): Promise<void> {
  const loaded = await app.invoke('plugin:sql|load', { db: DB });
  if (!loaded.ok) throw new Error(`the database did not load: ${loaded.error}`);
  for (const [query, values] of STATEMENTS) {
    const reply = await app.invoke('plugin:sql|execute', { db: DB, query, values });
    if (!reply.ok) throw new Error(`seeding failed: ${reply.error}\n${query}`);
  }
  await app.driver.executeScript(
    'localStorage.setItem(arguments[0], arguments[1])',
    'active_workspace_id',
    WORKSPACE_ID,
  );
}
