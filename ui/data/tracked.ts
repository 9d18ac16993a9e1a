// Writes of synchronised rows. Synchronisation sends every row that is dirty or deleted, so each insert,
// update and soft deletion a screen makes must mark the row the same way; this module is the one place
// that does it. Per table it knows who owns a new row and which clock stamps it:
//   - rows written by the screens take `datetime('now')` from SQLite (YYYY-MM-DD HH:MM:SS, UTC);
//   - the company settings' workspace row binds the interface's ISO time (YYYY-MM-DDTHH:MM:SS.sssZ);
//   - a soft deletion sets `deleted_at` and `is_dirty`; only the representatives also touch `updated_at`.
// Column names come from the callers' code, never from what a user typed; values are always bound.

import { currentUserId, currentWorkspaceId } from './attribution';
import { type BindValue, execute, type QueryResult, type TransactionStatement } from './sql';
import { isoNow } from './time';

export type TrackedTable =
  'clients' | 'products' | 'livreurs' | 'commerciaux' | 'invoices' | 'line_items' | 'payments' | 'workspaces';

interface TableRules {
  /** What a new row records about who made it: the workspace, and for some the user too. */
  owner: 'workspace' | 'workspaceAndUser' | 'none';
  /** Whose clock stamps the row: SQLite's, or the interface's ISO time (rows of the settings). */
  clock: 'database' | 'interface';
  /** Whether a soft deletion also moves `updated_at`. */
  deletionTouchesUpdatedAt: boolean;
}

const RULES: Readonly<Record<TrackedTable, TableRules>> = {
  clients: { owner: 'workspaceAndUser', clock: 'database', deletionTouchesUpdatedAt: false },
  products: { owner: 'workspace', clock: 'database', deletionTouchesUpdatedAt: false },
  livreurs: { owner: 'workspace', clock: 'database', deletionTouchesUpdatedAt: false },
  commerciaux: { owner: 'workspace', clock: 'database', deletionTouchesUpdatedAt: true },
  invoices: { owner: 'workspaceAndUser', clock: 'database', deletionTouchesUpdatedAt: false },
  line_items: { owner: 'none', clock: 'database', deletionTouchesUpdatedAt: false },
  payments: { owner: 'workspaceAndUser', clock: 'database', deletionTouchesUpdatedAt: false },
  workspaces: { owner: 'none', clock: 'interface', deletionTouchesUpdatedAt: false },
};

/** Column name → value, in the order the statement lists them. */
export type Columns = Readonly<Record<string, BindValue>>;

/** Who a new row belongs to; what is not given is read from the local settings and the users table. */
export interface Attribution {
  workspaceId?: string;
  userId?: string;
}

const COLUMN_NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;

function checkedNames(columns: Columns): string[] {
  const names = Object.keys(columns);
  for (const name of names) {
    // Names are written in our code; anything else would be a programming error, never run as SQL.
    if (!COLUMN_NAME.test(name)) throw new Error(`Not a column name: ${name}`);
  }
  return names;
}

/** The time expression for `table`'s stamps, and the value it binds (if any). */
function stamp(table: TrackedTable, values: BindValue[]): string {
  if (RULES[table].clock === 'database') return "datetime('now')";
  values.push(isoNow());
  return `$${values.length}`;
}

/** The owner columns a new row of `table` takes, resolving what `given` leaves out. */
export async function ownerColumns(table: TrackedTable, given: Attribution = {}): Promise<Columns> {
  const { owner } = RULES[table];
  if (owner === 'none') return {};
  const workspace = { workspace_id: given.workspaceId ?? currentWorkspaceId() };
  if (owner === 'workspace') return workspace;
  return { ...workspace, user_id: given.userId ?? (await currentUserId()) };
}

/**
 * The INSERT of a new tracked row: `columns` (the id among them) plus `owner` (from `ownerColumns`),
 * `is_dirty` 1 and both time stamps.
 */
export function insertStatement(
  table: TrackedTable,
  columns: Columns,
  owner: Columns = {},
): TransactionStatement {
  const all = { ...columns, ...owner };
  const names = checkedNames(all);
  const values: BindValue[] = names.map((name) => all[name] ?? null);
  const placeholders = names.map((_, index) => `$${index + 1}`);
  const time = stamp(table, values);
  return {
    query: `INSERT INTO ${table} (${[...names, 'is_dirty', 'created_at', 'updated_at'].join(', ')})
            VALUES (${[...placeholders, '1', time, time].join(', ')})`,
    values,
  };
}

/** The UPDATE of row `id`: `columns`, `is_dirty` 1 and `updated_at`. */
export function updateStatement(table: TrackedTable, id: string, columns: Columns): TransactionStatement {
  const names = checkedNames(columns);
  const values: BindValue[] = names.map((name) => columns[name] ?? null);
  const assignments = names.map((name, index) => `${name} = $${index + 1}`);
  const time = stamp(table, values);
  values.push(id);
  return {
    query: `UPDATE ${table} SET ${[...assignments, 'is_dirty = 1', `updated_at = ${time}`].join(', ')}
             WHERE id = $${values.length}`,
    values,
  };
}

/** The soft deletion of row `id`: the row stays, marked, until synchronisation has passed it on. */
export function softDeleteStatement(table: TrackedTable, id: string): TransactionStatement {
  const touch = RULES[table].deletionTouchesUpdatedAt ? ", updated_at = datetime('now')" : '';
  return {
    query: `UPDATE ${table} SET deleted_at = datetime('now')${touch}, is_dirty = 1 WHERE id = $1`,
    values: [id],
  };
}

const run = ({ query, values }: TransactionStatement) => execute(query, values);

/** Inserts a tracked row, with its owner resolved as for `ownerColumns`; failures reject. */
export async function insertTracked(
  table: TrackedTable,
  columns: Columns,
  attribution: Attribution = {},
): Promise<QueryResult> {
  return run(insertStatement(table, columns, await ownerColumns(table, attribution)));
}

/** Updates a tracked row; failures reject. `rowsAffected` 0 means there was no such row. */
export async function updateTracked(table: TrackedTable, id: string, columns: Columns): Promise<QueryResult> {
  return run(updateStatement(table, id, columns));
}

/** Soft-deletes a tracked row; failures reject. */
export async function softDeleteTracked(table: TrackedTable, id: string): Promise<QueryResult> {
  return run(softDeleteStatement(table, id));
}
