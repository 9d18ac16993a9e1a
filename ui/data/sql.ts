// The interface's only way to the database: statements travel as text with positional values to the
// host's SQL bridge, which binds them. No value is ever spliced into SQL text.

import { errorText, invoke } from './invoke';

/** The one database the interface uses; the host maps it to the per-user configuration directory. */
export const LOCAL_DATABASE_URL = 'sqlite:local_erp.db';

export interface QueryResult {
  rowsAffected: number;
  lastInsertId: number;
}

/**
 * A value the page binds to a statement parameter, typed as the columns take it. A flag is bound as 1 or
 * 0: the host would store `true` as the text "true", which `is_active = 1` never matches, so a boolean
 * does not compile here. Structured data goes in as `JsonText`, on purpose and visibly.
 */
export type BindValue = string | number | null | SecretValue | JsonText;

/** Values as they travel to the host, after secrets and JSON have been unwrapped. */
type WireValue = string | number | null;

export interface TransactionStatement {
  query: string;
  values?: readonly BindValue[];
}

interface WireStatement {
  query: string;
  values: WireValue[];
}

export interface SqlHandle {
  readonly url: string;
  execute(sql: string, values?: WireValue[]): Promise<QueryResult>;
  select<T>(sql: string, values?: WireValue[]): Promise<T[]>;
  transaction(statements: WireStatement[]): Promise<QueryResult[]>;
  /** Closes `db` (this handle's database unless another URL is given). Nothing in the page calls it. */
  close(db?: string): Promise<void>;
}

// The host answers each executed statement with the pair [rows affected, last insert row id].
function toQueryResult([rowsAffected, lastInsertId]: [number, number]): QueryResult {
  return { rowsAffected, lastInsertId };
}

/** A select as the host answers it: the column names once, then each row's values in that order. */
interface SelectReply {
  columns: string[];
  rows: unknown[][];
}

// Callers read records by column name; building them here keeps the names out of every row on the wire,
// which is most of a large reply's size and parse time.
function toRecords<T>({ columns, rows }: SelectReply): T[] {
  const records = new Array<T>(rows.length);
  const width = columns.length;
  for (let r = 0; r < rows.length; r++) {
    const values = rows[r]!;
    const record: Record<string, unknown> = {};
    for (let c = 0; c < width; c++) record[columns[c]!] = values[c];
    records[r] = record as T;
  }
  return records;
}

export const SqlBridge = {
  /** Opens (creating and migrating when needed) the database at `url` and returns a handle on it. */
  async load(url: string): Promise<SqlHandle> {
    const db = await invoke<string>('plugin:sql|load', { db: url });
    return {
      url: db,
      async execute(sql, values = []) {
        return toQueryResult(
          await invoke<[number, number]>('plugin:sql|execute', { db, query: sql, values }),
        );
      },
      async select<T>(sql: string, values: WireValue[] = []) {
        return toRecords<T>(await invoke<SelectReply>('plugin:sql|select', { db, query: sql, values }));
      },
      async transaction(statements) {
        const replies = await invoke<[number, number][]>('plugin:sql|transaction', {
          db,
          statements: statements.map(({ query, values }) => ({ query, values })),
        });
        return replies.map(toQueryResult);
      },
      async close(target = db) {
        await invoke('plugin:sql|close', { db: target });
      },
    };
  },
};

// The page's shared handle. Everything that asks before the first load has finished waits for that same
// load; a failed load is forgotten so that the next statement tries again (the directory may have become
// writable, the disk may have room again).
let sharedLoad: Promise<SqlHandle> | null = null;

/** Told the text of every failed load of the shared handle, whoever asked for it. */
export type LoadFailureListener = (text: string) => void;
const loadFailureListeners = new Set<LoadFailureListener>();

function sharedHandle(): Promise<SqlHandle> {
  if (sharedLoad === null) {
    const load = SqlBridge.load(LOCAL_DATABASE_URL);
    sharedLoad = load;
    load.catch((failure: unknown) => {
      if (sharedLoad === load) sharedLoad = null;
      const text = errorText(failure);
      for (const listener of loadFailureListeners) listener(text);
    });
  }
  return sharedLoad;
}

/**
 * Opens the local database as the first statement would (creating and migrating it when needed); resolves
 * once it is open, rejects with the failure's text. Later statements use the same handle.
 */
export async function openDatabase(): Promise<void> {
  await sharedHandle();
}

/** Calls `listener` with the text of each failed load of the local database; returns the unsubscribe. */
export function onDatabaseLoadFailure(listener: LoadFailureListener): () => void {
  loadFailureListeners.add(listener);
  return () => loadFailureListeners.delete(listener);
}

/** Forgets the shared handle so the next statement loads again, as a page reload would. Tests only. */
export function resetSharedHandle(): void {
  sharedLoad = null;
}

/**
 * A value to bind that must never reach the developer console (a password hash): the bridge gets the
 * value, a failure's log line gets a marker in its place.
 */
export class SecretValue {
  constructor(readonly value: string) {}
}

/** A structured value stored as its JSON text in a TEXT column. */
export class JsonText {
  readonly value: string;
  constructor(data: unknown) {
    this.value = JSON.stringify(data);
  }
}

// Pictures are bound as data URLs of many kilobytes; the log keeps their start and their length.
const LOGGED_TEXT_LIMIT = 200;

function boundValues(values: readonly BindValue[]): WireValue[] {
  return values.map((value) =>
    value instanceof SecretValue || value instanceof JsonText ? value.value : value,
  );
}

/** The values as a failure's log line shows them: secrets masked, long texts cut. */
export function loggedValues(values: readonly BindValue[]): WireValue[] {
  return values.map((value) => {
    if (value instanceof SecretValue) return '[secret]';
    if (value instanceof JsonText) value = value.value;
    if (typeof value === 'string' && value.length > LOGGED_TEXT_LIMIT) {
      return `${value.slice(0, 60)}… (${value.length} characters)`;
    }
    return value;
  });
}

async function logged<T>(
  label: string,
  details: () => object,
  run: (db: SqlHandle) => Promise<T>,
): Promise<T> {
  try {
    return await run(await sharedHandle());
  } catch (error) {
    console.error(label, error, details());
    throw error;
  }
}

/** Runs a write statement on the local database; failures are logged and rethrown unchanged. */
export function execute(sql: string, values: readonly BindValue[] = []): Promise<QueryResult> {
  return logged(
    'Local database execute error:',
    () => ({ sql, bindValues: loggedValues(values) }),
    (db) => db.execute(sql, boundValues(values)),
  );
}

/** Runs a query on the local database and returns its rows; failures are logged and rethrown unchanged. */
export function select<T>(sql: string, values: readonly BindValue[] = []): Promise<T[]> {
  return logged(
    'Local database select query error:',
    () => ({ sql, bindValues: loggedValues(values) }),
    (db) => db.select<T>(sql, boundValues(values)),
  );
}

/**
 * Runs `statements` in order in one host-side transaction: all of them apply, or, when one fails, none
 * does and the failure is logged and rethrown. Multi-statement writes (a document with its lines) use it
 * so that a failure part-way never leaves half a document behind.
 */
export function transaction(statements: TransactionStatement[]): Promise<QueryResult[]> {
  return logged(
    'Local database transaction error:',
    () => ({
      statements: statements.map(({ query, values = [] }) => ({ query, values: loggedValues(values) })),
    }),
    (db) =>
      db.transaction(statements.map(({ query, values = [] }) => ({ query, values: boundValues(values) }))),
  );
}
