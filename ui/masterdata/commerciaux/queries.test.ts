// The sales representatives screen's statements against the real SQL bridge.

import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { execute, resetSharedHandle, select } from '../../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../../testing/harness';
import {
  deleteRepresentative,
  draftOf,
  emptyDraft,
  filterRepresentatives,
  historyDate,
  loadHistory,
  loadRepresentatives,
  paymentBadge,
  pendingCommission,
  rateFraction,
  type RepresentativeDraft,
  type RepresentativeEntry,
  saveRepresentative,
} from './queries';

const now = "datetime('now')";

const entry = (fields: Partial<RepresentativeEntry>): RepresentativeEntry => ({
  id: 'r',
  name: 'R',
  email: null,
  phone: null,
  commission_rate: 0,
  is_active: true,
  ca_ht: 0,
  expected_commission: 0,
  earned_commission: 0,
  ...fields,
});

describe('what the screen derives from the loaded figures', () => {
  it.each([
    [100, 40, 60],
    [40, 100, 0],
    [0, 0, 0],
    // Float noise of the sums must not show as an amount due.
    [0.1 + 0.2, 0.3, 0],
  ])('expected %d, earned %d → pending %d', (expected, earned, pending) => {
    expect(pendingCommission(entry({ expected_commission: expected, earned_commission: earned }))).toBe(
      pending,
    );
  });

  it.each([
    ['12.5', 0.125],
    ['5', 0.05],
    ['', 0],
    ['  ', 0],
    ['abc', 0],
    ['100', 1],
  ])('rate %j is stored as %d', (typed, stored) => {
    expect(rateFraction(typed)).toBe(stored);
  });

  it('turns a stored rate back into the percentage typed', () => {
    expect(draftOf(entry({ commission_rate: 0.07 })).ratePercent).toBe('7');
    expect(draftOf(entry({ commission_rate: 0.125 })).ratePercent).toBe('12.5');
  });

  it.each([
    ['2026-03-05 10:11:12', '2026-03-05 10:11:12'],
    ['2026-03-05T10:11:12.000Z', '2026-03-05'],
    ['', 'N/A'],
  ])('history date of %j is %j', (stored, shown) => {
    expect(historyDate(stored)).toBe(shown);
  });

  it.each([
    ['PAID', 'paid'],
    ['PARTIALLY_PAID', 'partial'],
    ['DRAFT', 'unpaid'],
    ['OVERDUE', 'unpaid'],
    ['', 'unpaid'],
  ])('status %j shows the %s badge', (status, badge) => {
    expect(paymentBadge(status)).toBe(badge);
  });

  it.each([
    ['', ['Amal', 'Badr', 'Chama']],
    ['AMAL', ['Amal']],
    ['souk.ma', ['Badr']],
    ['SOUK', ['Badr']],
    ['zzz', []],
  ])('filter %j keeps %j', (filter, names) => {
    const entries = [
      entry({ name: 'Amal', email: 'amal@atlas.ma' }),
      entry({ name: 'Badr', email: 'Badr@Souk.ma' }),
      entry({ name: 'Chama', email: null }),
    ];
    expect(filterRepresentatives(entries, filter).map((e) => e.name)).toEqual(names);
  });
});

describe.skipIf(!harnessAvailable())('representatives in the database', () => {
  let harness: Harness;

  async function addRepresentative(id: string, name: string, workspace = 'ws-1') {
    await execute(
      `INSERT INTO commerciaux (id, workspace_id, name, commission_rate, created_at, updated_at)
       VALUES ($1, $2, $3, 0.1, ${now}, ${now})`,
      [id, workspace, name],
    );
  }

  let documentCount = 0;
  async function addDocument(
    commercial: string,
    fields: { subtotal: number; commission: number; type?: string; workspace?: string; status?: string },
    createdAt = '2026-01-01 09:00:00',
  ): Promise<string> {
    const id = `inv-${++documentCount}`;
    await execute(
      `INSERT INTO invoices (id, user_id, client_id, workspace_id, document_type, invoice_number, issue_date,
                             subtotal, total, commission_amount, commercial_id, status, created_at, updated_at)
       VALUES ($1, 'user-1', 'client-1', $2, $3, $4, '2026-01-01', $5, $6, $7, $8, $9, $10, ${now})`,
      [
        id,
        fields.workspace ?? 'ws-1',
        fields.type ?? 'FACTURE',
        `N-${documentCount}`,
        fields.subtotal,
        fields.subtotal * 1.2,
        fields.commission,
        commercial,
        fields.status ?? 'DRAFT',
        createdAt,
      ],
    );
    return id;
  }

  let paymentCount = 0;
  async function addPayment(commercial: string, invoice: string, earned: number, status: string) {
    await execute(
      `INSERT INTO payments (id, invoice_id, client_id, user_id, workspace_id, amount, method, status,
                             commercial_id, commission_earned, created_at, updated_at)
       VALUES ($1, $2, 'client-1', 'user-1', 'ws-2', 100, 'CASH', $3, $4, $5, ${now}, ${now})`,
      [`pay-${++paymentCount}`, invoice, status, commercial, earned],
    );
  }

  beforeEach(async () => {
    resetSharedHandle();
    harness = await startHarness();
    documentCount = 0;
    paymentCount = 0;
    for (const ws of ['ws-1', 'ws-2']) {
      await execute(
        `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ($1, $1, ${now}, ${now})`,
        [ws],
      );
    }
    await execute(
      `INSERT INTO users (id, email, created_at, updated_at) VALUES ('user-1', 'u@example.ma', ${now}, ${now})`,
    );
    await execute(
      `INSERT INTO clients (id, user_id, workspace_id, name, email, created_at, updated_at)
       VALUES ('client-1', 'user-1', 'ws-1', 'Client', '', ${now}, ${now})`,
    );
  });
  afterEach(() => harness.stop());

  it('lists the workspace’s undeleted representatives by name with zero figures when nothing matches', async () => {
    await addRepresentative('rep-z', 'Zakaria');
    await addRepresentative('rep-a', 'Amal');
    await addRepresentative('rep-other', 'Other', 'ws-2');
    await addRepresentative('rep-del', 'Deleted');
    await deleteRepresentative('rep-del');
    await execute(`UPDATE commerciaux SET name = '', is_active = 0 WHERE id = 'rep-z'`);

    const list = await loadRepresentatives('ws-1');

    expect(list).toEqual([
      entry({ id: 'rep-z', name: 'Unnamed Representative', commission_rate: 0.1, is_active: false }),
      entry({ id: 'rep-a', name: 'Amal', commission_rate: 0.1, is_active: true }),
    ]);
    expect(await loadHistory('rep-a')).toEqual([]);
  });

  it('sums documents of every type and workspace, and only completed payments as earned', async () => {
    await addRepresentative('rep-1', 'Amal');
    await addRepresentative('rep-2', 'Badr');
    const invoice = await addDocument('rep-1', { subtotal: 1000, commission: 50 });
    await addDocument('rep-1', { subtotal: 200, commission: 10, type: 'DEVIS', workspace: 'ws-2' });
    await addDocument('rep-1', { subtotal: 300.5, commission: 15.25, type: 'BON_LIVRAISON' });
    const deleted = await addDocument('rep-1', { subtotal: 9999, commission: 999 });
    await execute(`UPDATE invoices SET deleted_at = ${now} WHERE id = $1`, [deleted]);
    await addDocument('rep-2', { subtotal: 70, commission: 7 });
    await addPayment('rep-1', invoice, 20, 'COMPLETED');
    await addPayment('rep-1', invoice, 5, 'COMPLETED');
    await addPayment('rep-1', invoice, 100, 'PENDING');
    await addPayment('rep-1', invoice, 100, 'FAILED');
    const deletedPayment = `pay-${paymentCount + 1}`;
    await addPayment('rep-1', invoice, 100, 'COMPLETED');
    await execute(`UPDATE payments SET deleted_at = ${now} WHERE id = $1`, [deletedPayment]);
    // Earned more than expected: pending must floor at zero, not go negative.
    await addPayment('rep-2', invoice, 9, 'COMPLETED');

    const [amal, badr] = await loadRepresentatives('ws-1');

    // Each document once, whatever the number of payments (no join fan-out).
    expect(amal).toMatchObject({ ca_ht: 1500.5, expected_commission: 75.25, earned_commission: 25 });
    expect(pendingCommission(amal!)).toBe(50.25);
    expect(badr).toMatchObject({ ca_ht: 70, expected_commission: 7, earned_commission: 9 });
    expect(pendingCommission(badr!)).toBe(0);
  });

  it('reads a representative’s undeleted documents newest first', async () => {
    await addRepresentative('rep-1', 'Amal');
    await addDocument('rep-1', { subtotal: 100, commission: 5, status: 'PAID' }, '2026-01-02 08:00:00');
    await addDocument('rep-1', { subtotal: 200, commission: 10 }, '2026-02-01T10:00:00.000Z');
    const deleted = await addDocument('rep-1', { subtotal: 1, commission: 1 }, '2026-03-01 00:00:00');
    await execute(`UPDATE invoices SET deleted_at = ${now} WHERE id = $1`, [deleted]);
    await addDocument('rep-other', { subtotal: 1, commission: 1 });

    const history = await loadHistory('rep-1');

    expect(
      history.map((h) => [h.invoice_number, h.created_at, h.total, h.status, h.commission_amount]),
    ).toEqual([
      ['N-2', '2026-02-01T10:00:00.000Z', 240, 'DRAFT', 10],
      ['N-1', '2026-01-02 08:00:00', 120, 'PAID', 5],
    ]);
  });

  interface StoredRepresentative {
    id: string;
    workspace_id: string;
    name: string;
    email: string | null;
    phone: string | null;
    commission_rate: number;
    is_active: number;
    is_dirty: number;
    created_at: string;
    updated_at: string;
    deleted_at: string | null;
  }
  const stored = () => select<StoredRepresentative>('SELECT * FROM commerciaux ORDER BY id');
  const draft = (fields: Partial<RepresentativeDraft>) => ({ ...emptyDraft(), ...fields });
  const DB_TIME = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/;

  it('creates in the given workspace: the rate as a fraction, empty contacts as NULL, dirty', async () => {
    expect(await saveRepresentative(draft({ name: 'Karim', ratePercent: '12.5' }), null, 'ws-2')).toEqual({
      ok: true,
    });

    const [row] = await stored();
    expect(row).toMatchObject({
      workspace_id: 'ws-2',
      name: 'Karim',
      email: null,
      phone: null,
      commission_rate: 0.125,
      is_active: 1,
      is_dirty: 1,
      deleted_at: null,
    });
    expect(row?.id).toMatch(/^commercial-\d+$/);
    expect(row?.created_at).toMatch(DB_TIME);
    expect(row?.updated_at).toBe(row?.created_at);
  });

  it('edits in place and soft-deletes with updated_at, both marking the row dirty', async () => {
    await addRepresentative('rep-1', 'Old');
    const old = '2020-01-01 00:00:00';
    const reset = () => execute(`UPDATE commerciaux SET is_dirty = 0, updated_at = $1`, [old]);
    await reset();

    await saveRepresentative(
      draft({ name: 'New', ratePercent: '', email: 'n@x.ma', phone: '0600', isActive: false }),
      'rep-1',
      'ws-2',
    );
    const [edited] = await stored();
    expect(edited).toMatchObject({
      workspace_id: 'ws-1',
      name: 'New',
      email: 'n@x.ma',
      phone: '0600',
      commission_rate: 0,
      is_active: 0,
      is_dirty: 1,
    });
    expect(edited?.updated_at).toMatch(DB_TIME);
    expect(edited?.updated_at).not.toBe(old);

    await reset();
    await deleteRepresentative('rep-1');
    const [deleted] = await stored();
    expect(deleted).toMatchObject({ is_dirty: 1 });
    expect(deleted?.deleted_at).toMatch(DB_TIME);
    expect(deleted?.updated_at).toBe(deleted?.deleted_at);
    expect(await loadRepresentatives('ws-1')).toEqual([]);
  });

  it('refuses an empty name without writing', async () => {
    expect(await saveRepresentative(draft({ name: '' }), null, 'ws-1')).toEqual({
      ok: false,
      error: 'nameRequired',
    });
    expect(await stored()).toEqual([]);
  });
});
