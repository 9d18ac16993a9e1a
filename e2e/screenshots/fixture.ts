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
     VALUES ('com-1', $1, 'Youssef El Amrani', 'youssef@atlas-negoce.ma', '0661 23 45 67', 3.5, datetime('now'), datetime('now')),
            ('com-2', $1, 'Salma Idrissi', 'salma@atlas-negoce.ma', '0662 98 76 54', 2, datetime('now'), datetime('now'))`,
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
