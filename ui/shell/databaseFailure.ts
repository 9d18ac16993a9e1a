// Why the local database could not be opened, as the host explains it, and the folder that holds it.

import { invoke } from '../data/invoke';
import { LOCAL_DATABASE_URL } from '../data/sql';

/** The causes the host tells apart; anything else is 'other'. */
export const DATABASE_FAILURE_CAUSES = [
  'empty',
  'not-a-database',
  'newer-version',
  'history-altered',
  'read-only',
  'locked',
  'other',
] as const;

export type DatabaseFailureCause = (typeof DATABASE_FAILURE_CAUSES)[number];

export interface DatabaseFailure {
  cause: DatabaseFailureCause;
  /** The database file's full path; null when the host could not say. */
  path: string | null;
  /** The database's (or the system's) own text. */
  message: string;
  /** The newest copy taken before an upgrade, if one exists. */
  backup: string | null;
}

interface HostFailure {
  cause?: unknown;
  path?: unknown;
  message?: unknown;
  backup?: unknown;
}

function isCause(value: unknown): value is DatabaseFailureCause {
  return typeof value === 'string' && (DATABASE_FAILURE_CAUSES as readonly string[]).includes(value);
}

/**
 * The failure of the last load, described by the host; `text` (the load's own error) stands in when the
 * host cannot describe it, so the screen always has something true to say.
 */
export async function describeLoadFailure(text: string): Promise<DatabaseFailure> {
  const fallback: DatabaseFailure = { cause: 'other', path: null, message: text, backup: null };
  let described: HostFailure | null;
  try {
    described = await invoke<HostFailure | null>('plugin:sql|load_failure', { db: LOCAL_DATABASE_URL });
  } catch {
    return fallback;
  }
  if (described === null || typeof described !== 'object') return fallback;
  return {
    cause: isCause(described.cause) ? described.cause : 'other',
    path: typeof described.path === 'string' ? described.path : null,
    message: typeof described.message === 'string' && described.message !== '' ? described.message : text,
    backup: typeof described.backup === 'string' ? described.backup : null,
  };
}

/** Shows the folder holding the database in the desktop's file manager; rejects with the failure's text. */
export async function openDatabaseFolder(): Promise<void> {
  await invoke('plugin:opener|open_database_folder');
}
