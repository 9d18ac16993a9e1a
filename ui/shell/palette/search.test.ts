// The palette's matching and ranking over a small catalogue in a real database (the host's SQL bridge
// behind the stdio harness), so LIKE, the joins and the soft-delete filters are SQLite's own.

import { afterAll, beforeAll, describe, expect, it } from 'vitest';

import { execute, resetSharedHandle } from '../../data/sql';
import { type Harness, harnessAvailable, harnessPath, startHarness } from '../../testing/harness';
import { FIXED_COMMANDS } from './commands';
import type { SyncConflict } from '../../sync/conflicts/queries';
import { buildResults, conflictMatches, searchPalette, type PaletteItem } from './search';

const hasHarness = harnessAvailable();
if (!hasHarness) console.warn(`Palette search tests skipped: no harness at ${harnessPath()}`);

const NOW = '2024-05-02T10:00:00.000Z';

async function addClient(id: string, name: string, deletedAt: string | null = null): Promise<void> {
  await execute(
    `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at, deleted_at)
     VALUES ($1, 'u-1', 'ws-1', $2, $3, $4, $4, $5)`,
    [id, name, `${id}@example.ma`, NOW, deletedAt],
  );
}

async function addProduct(sku: string, designation: string, deletedAt: string | null = null): Promise<void> {
  await execute(
    `INSERT INTO products (id, workspace_id, sku, designation, base_price_ht, created_at, updated_at, deleted_at)
     VALUES ($1, 'ws-1', $2, $3, 1.5, $4, $4, $5)`,
    [`p-${sku}`, sku, designation, NOW, deletedAt],
  );
}

async function addDocument(
  number: string,
  type: string,
  clientId: string,
  deletedAt: string | null = null,
): Promise<void> {
  await execute(
    `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date,
       created_at, updated_at, deleted_at)
     VALUES ($1, 'u-1', $2, 'ws-1', $3, $4, $5, $5, $5, $6)`,
    [`d-${number}`, clientId, type, number, NOW, deletedAt],
  );
}

function ids(items: PaletteItem[]): string[] {
  return items.map((item) => item.id);
}

describe.skipIf(!hasHarness)('palette search', () => {
  let harness: Harness;

  beforeAll(async () => {
    resetSharedHandle();
    harness = await startHarness();
    await execute(
      "INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'Atlas Négoce', $1, $1)",
      [NOW],
    );
    await execute(
      "INSERT INTO users (id, name, email, created_at, updated_at) VALUES ('u-1', 'Samir', 'samir@example.ma', $1, $1)",
      [NOW],
    );
    for (const [id, name] of [
      ['c-visco', 'Visco Maroc'],
      ['c-vistal', 'Vistal SARL'],
      ['c-visa', 'Visa Import'],
      ['c-avis', 'Avis Distribution'],
      ['c-atlas', 'Atlas Quincaillerie'],
      ['c-goto', 'Bureau /goto'],
    ]) {
      await addClient(id!, name!);
    }
    await addClient('c-gone', 'Visiteur Parti', NOW);
    for (const [sku, designation] of [
      ['VIS-440', 'Vis à bois 4x40'],
      ['VIS-550', 'Vis à bois 5x50'],
      ['VIS-660', 'Vis à métaux 6x60'],
      ['CHV-08', 'Cheville pour vis 8 mm'],
      ['BOU-10', 'Boulon à visser M10'],
      ['CLE-13', 'Clé plate 13'],
    ]) {
      await addProduct(sku!, designation!);
    }
    await addProduct('ECR-DEL', 'Écrou retiré', NOW);
    await addDocument('FAC-2024-0001', 'FACTURE', 'c-atlas');
    await addDocument('BL-2024-0001', 'BON_LIVRAISON', 'c-atlas');
    await addDocument('DEVIS-2024-0001', 'DEVIS', 'c-atlas');
    await addDocument('PF-2024-0001', 'PROFORMA', 'c-atlas');
    await addDocument('AV-2024-0001', 'AVOIR', 'c-atlas');
    await addDocument('FAC-2024-0002', 'FACTURE', 'c-atlas', NOW);
    // A document synchronised before its client: the row exists without the client it names.
    await execute('PRAGMA foreign_keys = OFF');
    await addDocument('FAC-2024-0003', 'FACTURE', 'c-not-synced-yet');
    await execute('PRAGMA foreign_keys = ON');
  });
  afterAll(() => harness.stop());

  it('lists the first eight commands for an empty query without asking the database', async () => {
    const sentBefore = harness.sent.length;
    const items = await searchPalette('   ', 'fr');
    expect(harness.sent.length).toBe(sentBefore);
    expect(ids(items)).toEqual(FIXED_COMMANDS.slice(0, 8).map((command) => command.id));
    expect(items[0]).toMatchObject({
      type: 'command',
      title: 'Forcer la synchronisation',
      subtitle: '/sync',
    });
  });

  it('puts commands first, then products, clients and documents, four of each at most, ten in all', async () => {
    // "vis": both quote commands (by their slash form), five live products, four live clients and
    // the quote DEVIS-2024-0001 all match; the list stops at ten before reaching the document.
    const items = await searchPalette('vis', 'en');
    expect(items).toHaveLength(10);
    expect(ids(items.slice(0, 2))).toEqual(['cmd-new-devis', 'nav-devis']);
    expect(items.slice(0, 2).map((item) => item.title)).toEqual(['Create New Quote', 'Go to Quotes']);
    const products = items.slice(2, 6);
    expect(products.every((item) => item.type === 'product')).toBe(true);
    expect(
      ids(products).every((id) =>
        ['VIS-440', 'VIS-550', 'VIS-660', 'CHV-08', 'BOU-10'].includes(id.slice(5)),
      ),
    ).toBe(true);
    expect(new Set(ids(products)).size).toBe(4);
    expect(ids(items.slice(6)).sort()).toEqual(['cli-c-avis', 'cli-c-visa', 'cli-c-visco', 'cli-c-vistal']);
  });

  it('"/goto" lists the seven navigation commands, then the records that contain it', async () => {
    const items = await searchPalette('/goto', 'fr');
    expect(ids(items)).toEqual([
      'nav-dash',
      'nav-inv',
      'nav-bl',
      'nav-devis',
      'nav-prod',
      'nav-cli',
      'nav-reports',
      'cli-c-goto',
    ]);
    expect(items[5]).toMatchObject({
      title: 'Aller aux Clients',
      action: { kind: 'navigate', section: 'Clients' },
    });
  });

  it('shapes each kind of record and the action that opens it', async () => {
    expect(await searchPalette('VIS-440', 'fr')).toEqual([
      {
        id: 'prod-VIS-440',
        type: 'product',
        title: 'Vis à bois 4x40',
        subtitle: 'Produit SKU: VIS-440',
        action: { kind: 'navigate', section: 'Products', value: 'VIS-440' },
      },
    ]);
    expect(await searchPalette('Quincaillerie', 'en')).toEqual([
      {
        id: 'cli-c-atlas',
        type: 'client',
        title: 'Atlas Quincaillerie',
        subtitle: 'Client',
        action: { kind: 'navigate', section: 'Clients', value: 'Atlas Quincaillerie' },
      },
    ]);
    expect(await searchPalette('fac-2024-0001', 'en')).toEqual([
      {
        id: 'doc-d-FAC-2024-0001',
        type: 'invoice',
        title: 'FACTURE #FAC-2024-0001',
        subtitle: 'Client: Atlas Quincaillerie',
        action: { kind: 'navigate', section: 'Invoices', value: 'FAC-2024-0001' },
      },
    ]);
  });

  it.each([
    { number: 'BL-2024-0001', section: 'Delivery Notes' },
    { number: 'DEVIS-2024-0001', section: 'Quotes' },
    { number: 'PF-2024-0001', section: 'Invoices' },
    { number: 'AV-2024-0001', section: 'Invoices' },
  ])('opens $number in $section', async ({ number, section }) => {
    const items = await searchPalette(number, 'en');
    expect(items.map((item) => item.action)).toEqual([{ kind: 'navigate', section, value: number }]);
  });

  it.each([
    { what: 'a soft-deleted product', query: 'ECR-DEL' },
    { what: 'a soft-deleted client', query: 'Visiteur' },
    { what: 'a soft-deleted document', query: 'FAC-2024-0002' },
    { what: 'a document whose client row is missing', query: 'FAC-2024-0003' },
  ])('does not find $what', async ({ query }) => {
    expect(await searchPalette(query, 'fr')).toEqual([]);
  });

  it('lets "%" and "_" in the query act as wildcards', async () => {
    expect(ids(await searchPalette('vis%6x60', 'fr'))).toEqual(['prod-VIS-660']);
    expect(ids(await searchPalette('cl_ plate', 'fr'))).toEqual(['prod-CLE-13']);
  });
});

describe('palette conflicts', () => {
  const conflicts: SyncConflict[] = [
    {
      id: 3,
      kind: 'invoices',
      rowId: 'inv-3',
      direction: 'sent',
      reason: 'number_taken',
      detail: { number: 'FAC-2026-0042' },
      label: 'FAC-2026-0042',
      hasTheirs: false,
      createdAt: NOW,
    },
    {
      id: 4,
      kind: 'clients',
      rowId: 'client-4',
      direction: 'received',
      reason: 'edited_on_both',
      detail: { columns: ['phone'] },
      label: 'Droguerie Zerktouni',
      hasTheirs: true,
      createdAt: NOW,
    },
  ];

  it.each<[string, string[]]>([
    ['', ['cmd-conflicts']],
    ['/conf', ['cmd-conflicts', 'conflict-3', 'conflict-4']],
    ['conflits', ['cmd-conflicts', 'conflict-3', 'conflict-4']],
    ['zerktouni', ['conflict-4']],
    ['déjà utilisé', ['conflict-3']],
    ['huile', []],
  ])('"%s" lists %j', (q, expected) => {
    expect(ids(conflictMatches(q, 'fr', conflicts))).toEqual(expected);
  });

  it('lists nothing without conflicts, and leads each entry to its conflict', () => {
    expect(conflictMatches('', 'en', [])).toEqual([]);
    const [summary, first] = conflictMatches('/conflicts', 'en', conflicts);
    expect(summary).toMatchObject({
      title: '2 sync conflicts',
      action: { kind: 'showConflicts', conflictId: null },
    });
    expect(first).toMatchObject({
      title: 'FAC-2026-0042 · Document',
      subtitle: 'Number FAC-2026-0042 is already used on the service and could not be replaced',
      action: { kind: 'showConflicts', conflictId: 3 },
    });
  });

  it('puts the conflicts before the commands and keeps the list short', () => {
    const idle = buildResults('', 'en', undefined, conflicts);
    expect(ids(idle)).toEqual(['cmd-conflicts', ...FIXED_COMMANDS.slice(0, 8).map((command) => command.id)]);
    expect(buildResults('o', 'en', undefined, conflicts).length).toBeLessThanOrEqual(10);
  });
});
