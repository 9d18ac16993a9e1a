// Parameters are numbered in order of first appearance, as the bridge binds them.
// A small, believable company for the screenshots: one workspace with its identity, its owner, and a
// handful of clients, products, drivers and representatives, written through the app's own bridge.

import { CREDIT_NOTE_FROM_INVOICE } from '../../ui/documents/model';
import type { App } from '../support/app';
import { documentStatements, type SeedDocument, type SeedLine } from '../support/seed';

const DB = 'sqlite:local_erp.db';
export const WORKSPACE_ID = 'ws-atlas-negoce';
const USER_ID = 'user-atlas-owner';
const OWNER = { userId: USER_ID, workspaceId: WORKSPACE_ID };

/** The catalogue's products as a line takes them: [sku, designation, unit, VAT rate]. */
const OIL = ['6111245001012', 'Huile de table 5 L', 'bidon', 0.2] as const;
const SUGAR = ['6111069000127', 'Sucre en morceaux 1 kg', 'paquet', 0.07] as const;
const TEA = ['6118000110234', 'Thé vert Gunpowder 500 g', 'boîte', 0.2] as const;
const FLOUR = ['6111250400918', 'Farine de blé tendre 25 kg', 'sac', 0] as const;
const WATER = ['6111032004561', 'Eau minérale 1,5 L (pack de 6)', 'pack', 0.2] as const;

function line(
  [sku, description, unit, vatRate]: readonly [string, string, string, number],
  quantity: number,
  unitPrice: number,
): SeedLine {
  return { sku, description, quantity, unitPrice, vatRate, unit };
}

const HASSAN = { id: 'dr-1', name: 'Hassan Ouali', plate: '12345-A-6' };
const KARIM = { id: 'dr-2', name: 'Karim Benjelloun', plate: '67890-B-1' };
const YOUSSEF = { id: 'com-1', rate: 0.035 };
const SALMA = { id: 'com-2', rate: 0.02 };

/** An invoice issued on `issueDate`, due two weeks later, made `hoursAgo`. */
function invoice(
  number: number,
  document: Omit<SeedDocument, 'id' | 'type' | 'number' | 'createdAt' | 'dueDate'> & {
    dueDate: string;
    hoursAgo: number;
  },
): SeedDocument {
  const { hoursAgo, ...rest } = document;
  return {
    ...rest,
    id: `inv-s${number}`,
    type: 'FACTURE',
    number: `FAC-2026-${String(number).padStart(4, '0')}`,
    createdAt: { hoursAgo },
  };
}

/**
 * Hanout Souss's account for its statement: an invoice of the summer partly paid by cheque, one marked paid
 * in cash (its last change is the day it was paid), and a credit note derived from FAC-2026-0003.
 */
const HANOUT_SOUSS_ACCOUNT: readonly SeedDocument[] = [
  {
    ...invoice(9, {
      clientId: 'cl-4',
      status: 'SENT',
      issueDate: '2026-08-28',
      dueDate: '2026-09-12',
      hoursAgo: 0,
      lines: [line(OIL, 40, 89.5), line(TEA, 20, 34)],
    }),
    createdAt: '2026-08-28 09:10:00',
    updatedAt: '2026-08-30 15:00:00',
  },
  {
    ...invoice(10, {
      clientId: 'cl-4',
      status: 'PAID',
      issueDate: '2026-10-06',
      dueDate: '2026-10-20',
      hoursAgo: 0,
      lines: [line(WATER, 50, 21.6), line(OIL, 10, 89.5)],
    }),
    createdAt: '2026-10-06 10:30:00',
    updatedAt: '2026-10-28 11:20:00',
  },
  {
    id: 'av-s3',
    type: 'AVOIR',
    number: 'AV-2026-0003',
    clientId: 'cl-4',
    status: 'DRAFT',
    issueDate: '2026-11-28',
    dueDate: '2026-12-12',
    createdAt: '2026-11-28 16:00:00',
    notes: 'Sacs de farine livrés percés.',
    texts: {
      title: CREDIT_NOTE_FROM_INVOICE.title('FAC-2026-0003'),
      description: CREDIT_NOTE_FROM_INVOICE.description('FAC-2026-0003'),
    },
    originalInvoice: 'inv-s3',
    lines: [line(FLOUR, 2, -165)],
  },
];

/** A document of the sales chain, issued `hoursAgo` and due thirty days after. */
function chainDocument(
  document: Omit<SeedDocument, 'issueDate' | 'dueDate' | 'createdAt'> & { hoursAgo: number },
): SeedDocument {
  const { hoursAgo, ...rest } = document;
  return {
    ...rest,
    issueDate: { hoursAgo },
    dueDate: { hoursAgo: hoursAgo - 24 * 30 },
    createdAt: { hoursAgo },
  };
}

const DOCUMENTS: readonly SeedDocument[] = [
  invoice(1, {
    clientId: 'cl-1',
    status: 'PAID',
    issueDate: '2026-11-03',
    dueDate: '2026-11-17',
    hoursAgo: 1000,
    notes: 'Livraison au dépôt de Derb Omar.',
    driver: HASSAN,
    representative: YOUSSEF,
    lines: [line(OIL, 24, 89.5), line(SUGAR, 60, 12.75)],
  }),
  invoice(2, {
    clientId: 'cl-2',
    status: 'PAID',
    issueDate: '2026-11-09',
    dueDate: '2026-11-23',
    hoursAgo: 860,
    driver: KARIM,
    representative: SALMA,
    lines: [line(WATER, 120, 21.6)],
  }),
  invoice(3, {
    clientId: 'cl-4',
    status: 'SENT',
    issueDate: '2026-11-18',
    dueDate: '2026-12-02',
    hoursAgo: 640,
    lines: [line(FLOUR, 40, 165), line(TEA, 30, 34)],
  }),
  invoice(4, {
    clientId: 'cl-3',
    status: 'SENT',
    issueDate: '2026-11-25',
    dueDate: '2026-12-09',
    hoursAgo: 470,
    notes: 'Paiement par chèque à 30 jours.',
    driver: HASSAN,
    representative: YOUSSEF,
    lines: [line(OIL, 10, 89.5)],
  }),
  invoice(5, {
    clientId: 'cl-1',
    status: 'DRAFT',
    issueDate: '2026-12-02',
    dueDate: '2026-12-16',
    hoursAgo: 300,
    driver: KARIM,
    representative: YOUSSEF,
    lines: [line(SUGAR, 100, 12.75), line(WATER, 48, 21.6), line(TEA, 12, 34)],
  }),
  invoice(6, {
    clientId: 'cl-2',
    status: 'SENT',
    issueDate: '2026-12-08',
    dueDate: '2026-12-22',
    hoursAgo: 150,
    representative: SALMA,
    lines: [line(FLOUR, 25, 165)],
  }),
  invoice(7, {
    clientId: 'cl-4',
    status: 'DRAFT',
    issueDate: '2026-12-12',
    dueDate: '2026-12-26',
    hoursAgo: 60,
    driver: HASSAN,
    lines: [line(OIL, 6, 89.5), line(WATER, 30, 21.6)],
  }),
  invoice(8, {
    clientId: 'cl-1',
    status: 'DRAFT',
    issueDate: '2026-12-15',
    dueDate: '2026-12-29',
    hoursAgo: 5,
    driver: KARIM,
    representative: YOUSSEF,
    lines: [line(TEA, 20, 34)],
  }),
  {
    id: 'avoir-s1',
    type: 'AVOIR',
    number: 'AV-2026-0001',
    clientId: 'cl-2',
    status: 'DRAFT',
    issueDate: '2026-12-10',
    dueDate: '2026-12-10',
    createdAt: { hoursAgo: 120 },
    notes: 'Retour de 10 packs abîmés.',
    lines: [line(WATER, 10, 21.6)],
  },
  {
    id: 'av-s2',
    type: 'AVOIR',
    number: 'AV-2026-0002',
    clientId: 'cl-1',
    status: 'DRAFT',
    issueDate: '2026-12-14',
    dueDate: '2026-12-28',
    createdAt: { hoursAgo: 30 },
    notes: 'Livraison au dépôt de Derb Omar.',
    texts: {
      title: CREDIT_NOTE_FROM_INVOICE.title('FAC-2026-0001'),
      description: CREDIT_NOTE_FROM_INVOICE.description('FAC-2026-0001'),
    },
    originalInvoice: 'inv-s1',
    lines: [line(SUGAR, 8, -12.75)],
  },
  chainDocument({
    id: 'quote-s1',
    type: 'DEVIS',
    number: 'DEV-2026-0001',
    clientId: 'cl-2',
    status: 'DRAFT',
    hoursAgo: 50,
    notes: 'Validité du devis : 30 jours. Livraison sous 48 h.',
    lines: [line(OIL, 30, 87), line(TEA, 48, 34)],
  }),
  chainDocument({
    id: 'quote-s2',
    type: 'DEVIS',
    number: 'DEV-2026-0002',
    clientId: 'cl-1',
    status: 'CONVERTED',
    hoursAgo: 200,
    lines: [line(SUGAR, 80, 12.75), line(WATER, 50, 21.6)],
  }),
  chainDocument({
    id: 'quote-s3',
    type: 'DEVIS',
    number: 'DEV-2026-0003',
    clientId: 'cl-4',
    status: 'SENT',
    hoursAgo: 400,
    lines: [line(WATER, 200, 20.5)],
  }),
  chainDocument({
    id: 'proforma-s1',
    type: 'PROFORMA',
    number: 'PRO-2026-0001',
    clientId: 'cl-1',
    status: 'DRAFT',
    hoursAgo: 30,
    notes: 'Acompte de 30 % à la commande.',
    lines: [line(OIL, 60, 89.5), line(SUGAR, 120, 12.75)],
  }),
  chainDocument({
    id: 'proforma-s2',
    type: 'PROFORMA',
    number: 'PRO-2026-0002',
    clientId: 'cl-2',
    status: 'CONVERTED',
    hoursAgo: 300,
    lines: [line(TEA, 24, 34)],
  }),
  chainDocument({
    id: 'bl-s1',
    type: 'BON_LIVRAISON',
    number: 'BL-2026-0001',
    clientId: 'cl-1',
    status: 'DRAFT',
    hoursAgo: 150,
    convertedFrom: 'quote-s2',
    driver: HASSAN,
    notes: 'Marchandise livrée en bon état.',
    lines: [line(SUGAR, 80, 12.75), line(WATER, 50, 21.6)],
  }),
  chainDocument({
    id: 'bl-s2',
    type: 'BON_LIVRAISON',
    number: 'BL-2026-0002',
    clientId: 'cl-4',
    status: 'CONVERTED',
    hoursAgo: 20,
    lines: [line(OIL, 12, 89.5)],
  }),
];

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
  // Documents: invoices of the last weeks in each status, a typed and a derived credit note; the sales
  // chain: quotes (one converted into a delivery note), pro forma invoices, delivery notes.
  ...DOCUMENTS.flatMap((document) => documentStatements(document, OWNER)),
  // Hanout Souss's account for its statement, with the cheque and the bill collected on it.
  ...HANOUT_SOUSS_ACCOUNT.flatMap((document) => documentStatements(document, OWNER)),
  [
    `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, status, cheque_number,
       bank_name, drawer_name, due_date, deposit_status, created_at, updated_at)
     VALUES ('pay-s9', 'inv-s9', 'cl-4', $1, $2, 3000, 'CHECK', 'PENDING', '3310457', 'Banque Populaire', 'Hanout Souss',
               '2026-09-20', 'ENCAISSE', '2026-09-01 09:00:00', '2026-09-24 10:15:00'),
            ('pay-s10', 'inv-s3', 'cl-4', $1, $2, 1200, 'TRAITE', 'PENDING', 'LC-220402', 'CIH Bank', 'Hanout Souss',
               '2026-12-05', 'ENCAISSE', '2026-11-20 09:00:00', '2026-12-10 11:00:00')`,
    [USER_ID, WORKSPACE_ID],
  ],
  [
    `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, status, cheque_number, bank_name,
       drawer_name, due_date, created_at, updated_at)
     VALUES ('pay-s1', 'inv-s4', 'cl-3', $1, $2, 1074, 'CHECK', 'PENDING', '4587120', 'Attijariwafa Bank', 'Droguerie Tazi',
       '2026-12-24', datetime('now'), datetime('now'))`,
    [USER_ID, WORKSPACE_ID],
  ],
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
