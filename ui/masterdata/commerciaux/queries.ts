// The sales representatives screen's statements: the representatives of the current workspace with their
// commission figures, a representative's documents, and the writes. Each figure is its own aggregate
// sub-query: joining documents and payments in one pass would count every document once per payment.

import { foldForSearch } from '../../data/like';
import { ids } from '../../data/ids';
import { fromCentimes, toCentimes } from '../../common/money';
import type { WriteOutcome } from '../../common/saveFailure';
import { flagColumn, numberColumn, textColumn } from '../../data/columns';
import { select } from '../../data/sql';
import { insertTracked, softDeleteTracked, updateTracked } from '../../data/tracked';

/** Shown for a representative stored without a name. */
export const UNNAMED_REPRESENTATIVE = 'Unnamed Representative';

export interface RepresentativeEntry {
  id: string;
  name: string;
  email: string | null;
  phone: string | null;
  /** A fraction: 0.05 is 5 %. */
  commission_rate: number;
  is_active: boolean;
  /** Turnover before tax: the subtotals of the documents credited to the representative. */
  ca_ht: number;
  /** The commission those documents promise. */
  expected_commission: number;
  /** The commission earned on completed payments. */
  earned_commission: number;
}

export interface HistoryEntry {
  id: string;
  invoice_number: string;
  created_at: string;
  total: number;
  status: string;
  commission_amount: number;
}

/** What the form edits: text as typed, the rate as a percentage. */
export interface RepresentativeDraft {
  name: string;
  ratePercent: string;
  email: string;
  phone: string;
  isActive: boolean;
}

interface RepresentativeRow {
  id: string;
  name: string | null;
  email: string | null;
  phone: string | null;
  commission_rate: unknown;
  is_active: unknown;
  ca_ht: unknown;
  expected_commission: unknown;
  earned_commission: unknown;
}

const asNumber = (value: unknown) => numberColumn(value);
const asFlag = (value: unknown) => flagColumn(value);

/**
 * The representatives of `workspaceId` that are not deleted, by name, with their figures. The documents
 * and payments counted are those of every type and workspace that carry the representative's id.
 */
export async function loadRepresentatives(workspaceId: string): Promise<RepresentativeEntry[]> {
  const rows = await select<RepresentativeRow>(
    `SELECT co.id, co.name, co.email, co.phone, co.commission_rate, co.is_active,
            (SELECT COALESCE(SUM(i.subtotal), 0) FROM invoices i
              WHERE i.commercial_id = co.id AND i.deleted_at IS NULL) AS ca_ht,
            (SELECT COALESCE(SUM(i.commission_amount), 0) FROM invoices i
              WHERE i.commercial_id = co.id AND i.deleted_at IS NULL) AS expected_commission,
            (SELECT COALESCE(SUM(p.commission_earned), 0) FROM payments p
              WHERE p.commercial_id = co.id AND p.status = 'COMPLETED' AND p.deleted_at IS NULL)
              AS earned_commission
       FROM commerciaux co
      WHERE co.workspace_id = $1 AND co.deleted_at IS NULL
      ORDER BY co.name ASC`,
    [workspaceId],
  );
  return rows.map((row) => ({
    id: row.id,
    name: row.name ? row.name : UNNAMED_REPRESENTATIVE,
    email: row.email,
    phone: row.phone,
    commission_rate: asNumber(row.commission_rate),
    is_active: asFlag(row.is_active),
    ca_ht: asNumber(row.ca_ht),
    expected_commission: asNumber(row.expected_commission),
    earned_commission: asNumber(row.earned_commission),
  }));
}

/**
 * What is still to be earned: expected minus earned, never below zero (payments may have earned more
 * than the documents promised). Worked to the centime, so that float noise never shows as a pending
 * amount of 0.00 drawn as if something were due.
 */
export function pendingCommission(entry: RepresentativeEntry): number {
  const centimes = toCentimes(entry.expected_commission) - toCentimes(entry.earned_commission);
  return fromCentimes(Math.max(0, centimes));
}

/** The representative's documents that are not deleted, newest first. */
export async function loadHistory(representativeId: string): Promise<HistoryEntry[]> {
  const rows = await select<Record<keyof HistoryEntry, unknown>>(
    `SELECT id, invoice_number, created_at, total, status, commission_amount
       FROM invoices
      WHERE commercial_id = $1 AND deleted_at IS NULL
      ORDER BY created_at DESC`,
    [representativeId],
  );
  const text = textColumn;
  return rows.map((row) => ({
    id: text(row.id),
    invoice_number: text(row.invoice_number),
    created_at: text(row.created_at),
    total: asNumber(row.total),
    status: text(row.status),
    commission_amount: asNumber(row.commission_amount),
  }));
}

/** A name matches ignoring case, and so does an e-mail. */
export function filterRepresentatives(
  entries: readonly RepresentativeEntry[],
  filter: string,
): readonly RepresentativeEntry[] {
  if (filter === '') return entries;
  const needle = foldForSearch(filter);
  return entries.filter(
    (entry) =>
      foldForSearch(entry.name).includes(needle) ||
      (entry.email !== null && foldForSearch(entry.email).includes(needle)),
  );
}

/** The history's date: a stored time up to its "T" (ISO form from the cloud), whole otherwise; "N/A" when empty. */
export function historyDate(createdAt: string): string {
  if (createdAt === '') return 'N/A';
  const t = createdAt.indexOf('T');
  return t === -1 ? createdAt : createdAt.slice(0, t);
}

export type PaymentBadge = 'paid' | 'partial' | 'unpaid';

/** The history's status badge: anything that is neither paid nor partly paid reads as unpaid. */
export function paymentBadge(status: string): PaymentBadge {
  if (status === 'PAID') return 'paid';
  if (status === 'PARTIALLY_PAID') return 'partial';
  return 'unpaid';
}

/** A new representative: 5 %, active. */
export function emptyDraft(): RepresentativeDraft {
  return { name: '', ratePercent: '5', email: '', phone: '', isActive: true };
}

/** The form's starting values for editing `entry`; the rate back to a percentage, without float noise. */
export function draftOf(entry: RepresentativeEntry): RepresentativeDraft {
  return {
    name: entry.name,
    ratePercent: String(Number((entry.commission_rate * 100).toFixed(6))),
    email: entry.email ?? '',
    phone: entry.phone ?? '',
    isActive: entry.is_active,
  };
}

/** The stored fraction of a typed percentage: "12.5" → 0.125; empty or unreadable → 0. */
export function rateFraction(ratePercent: string): number {
  const trimmed = ratePercent.trim();
  const percent = trimmed === '' ? 0 : Number(trimmed);
  return Number.isFinite(percent) ? percent / 100 : 0;
}

export type SaveRepresentativeOutcome = WriteOutcome<'nameRequired'>;

/** Creates (`editingId` null) or updates a representative; an empty e-mail or phone is stored as NULL. */
export async function saveRepresentative(
  draft: RepresentativeDraft,
  editingId: string | null,
  workspaceId: string,
): Promise<SaveRepresentativeOutcome> {
  if (draft.name === '') return { ok: false, error: 'nameRequired' };
  const fields = {
    name: draft.name,
    email: draft.email === '' ? null : draft.email,
    phone: draft.phone === '' ? null : draft.phone,
    commission_rate: rateFraction(draft.ratePercent),
    is_active: draft.isActive ? 1 : 0,
  };
  try {
    if (editingId !== null) await updateTracked('commerciaux', editingId, fields);
    else await insertTracked('commerciaux', { id: ids.commercialId(), ...fields }, { workspaceId });
  } catch (failure) {
    return { ok: false, error: 'failed', failure };
  }
  return { ok: true };
}

/** Soft deletion (also touching `updated_at`); clients and documents keep the id. A failure rejects. */
export async function deleteRepresentative(id: string): Promise<void> {
  await softDeleteTracked('commerciaux', id);
}
