// The synchronisation conflicts of a workspace as the host left them (rows it could not store, rows the
// service refused, edits that lost a same-column merge), and the one call that settles one of them. The
// host writes the table; the page only reads it and asks the host to resolve.

import { numberColumn, textColumn } from '../../data/columns';
import { invoke } from '../../data/invoke';
import { select } from '../../data/sql';

/** `received`: a row from the service this file could not store; `sent`: a local row the service refused. */
export type ConflictDirection = 'received' | 'sent';

/** Try the row again on the next run, send the local version so that it wins, or store the service's. */
export type ResolveAction = 'retry' | 'mine' | 'theirs';

export interface SyncConflict {
  id: number;
  /** The request's name of the kind: clients, products, livreurs, invoices, lineItems, payments, commerciaux. */
  kind: string;
  /** Empty when a received row had no usable id. */
  rowId: string;
  direction: ConflictDirection;
  /** A code; the words are the interface's (see texts.ts). */
  reason: string;
  /** What the code needs beyond itself (columns, a number, the service's or the database's text). */
  detail: Readonly<Record<string, unknown>>;
  /** How the user knows the row: a document number, a name; empty when the host had none. */
  label: string;
  /** Whether the service's version of the row is there to take. */
  hasTheirs: boolean;
  createdAt: string;
}

interface ConflictRow {
  id: unknown;
  kind: unknown;
  row_id: unknown;
  direction: unknown;
  reason: unknown;
  detail: unknown;
  label: unknown;
  has_theirs: unknown;
  created_at: unknown;
}

// The service's version can be a whole document; only whether it is there matters to the list.
const CONFLICTS_SQL = `SELECT id, kind, row_id, direction, reason, detail, label,
    (theirs IS NOT NULL AND theirs <> '' AND theirs <> 'null') AS has_theirs, created_at
  FROM sync_conflicts WHERE workspace_id = $1
  ORDER BY created_at DESC, id DESC`;

/** A detail that is not a JSON object (absent, damaged) says nothing more than the code. */
export function parseDetail(text: unknown): Record<string, unknown> {
  if (typeof text !== 'string' || text === '') return {};
  try {
    const value: unknown = JSON.parse(text);
    return typeof value === 'object' && value !== null && !Array.isArray(value)
      ? (value as Record<string, unknown>)
      : {};
  } catch {
    return {};
  }
}

function toConflict(row: ConflictRow): SyncConflict {
  return {
    id: numberColumn(row.id),
    kind: textColumn(row.kind),
    rowId: textColumn(row.row_id),
    direction: row.direction === 'sent' ? 'sent' : 'received',
    reason: textColumn(row.reason),
    detail: parseDetail(row.detail),
    label: textColumn(row.label),
    hasTheirs: numberColumn(row.has_theirs) === 1,
    createdAt: textColumn(row.created_at),
  };
}

/** The open conflicts of `workspaceId`, newest first; rejects with the bridge's text. */
export async function loadConflicts(workspaceId: string): Promise<SyncConflict[]> {
  const rows = await select<ConflictRow>(CONFLICTS_SQL, [workspaceId]);
  return rows.map(toConflict);
}

/** Settles conflict `id` in the host; its entry is gone afterwards. Rejects with the host's text. */
export async function resolveConflict(id: number, action: ResolveAction): Promise<void> {
  await invoke('cloud_resolve_conflict', { id, action });
}

/** The actions that make sense for `conflict`, in the order they are offered. */
export function actionsFor(conflict: Pick<SyncConflict, 'rowId' | 'hasTheirs'>): ResolveAction[] {
  // Without an id there is no local row to keep; without the service's version there is nothing to take.
  const actions: ResolveAction[] = ['retry'];
  if (conflict.rowId !== '') actions.push('mine');
  if (conflict.hasTheirs) actions.push('theirs');
  return actions;
}
