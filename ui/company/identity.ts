// The company identity of a workspace: its name, contacts, Moroccan compliance identifiers (ICE, IF, RC,
// Patente, CNSS), bank account and logo, stored on its `workspaces` row. The settings edit it; printed
// documents, receipts and the dashboard read it from here.

import { select } from '../data/sql';
import { updateTracked } from '../data/tracked';
import { refusedSave, SAVED, type SaveOutcome } from '../common/saveFailure';

/** The issuer block printed on documents; every member is text ('' for NULL). */
export interface WorkspaceIdentity {
  name: string;
  email: string;
  phone: string;
  gsm: string;
  fax: string;
  address: string;
  city: string;
  ice: string;
  identifiantFiscal: string;
  registreCommerce: string;
  taxeProfessionnelle: string;
  cnss: string;
  bankAccount: string;
  /** The logo as a data URL, or ''. */
  avatar: string;
}

/** The identity's columns of `workspaces`, named as the identity's members. */
export const IDENTITY_COLUMNS = [
  'name',
  'email',
  'phone',
  'gsm',
  'fax',
  'address',
  'city',
  'ice',
  'identifiantFiscal',
  'registreCommerce',
  'taxeProfessionnelle',
  'cnss',
  'bankAccount',
  'avatar',
] as const satisfies readonly (keyof WorkspaceIdentity)[];

export const EMPTY_IDENTITY: WorkspaceIdentity = Object.fromEntries(
  IDENTITY_COLUMNS.map((column) => [column, '']),
) as unknown as WorkspaceIdentity;

export const IDENTITY_SAVE_FAILED_TEXT = 'Failed to save workspace details.';
export const NO_WORKSPACE_ROW_TEXT =
  'This workspace has no company record in the local database yet (sign in and synchronise first); nothing was saved.';

const IDENTITY_SELECT = `SELECT ${IDENTITY_COLUMNS.join(', ')} FROM workspaces`;

function toIdentity(row: Record<string, unknown>): WorkspaceIdentity {
  return Object.fromEntries(
    IDENTITY_COLUMNS.map((column) => [column, typeof row[column] === 'string' ? row[column] : '']),
  ) as unknown as WorkspaceIdentity;
}

/** The identity of `workspaceId`, or null when the workspace has no row; database failures reject. */
export async function loadIdentity(workspaceId: string): Promise<WorkspaceIdentity | null> {
  const [row] = await select<Record<string, unknown>>(`${IDENTITY_SELECT} WHERE id = $1`, [workspaceId]);
  return row === undefined ? null : toIdentity(row);
}

/**
 * The identity printed on documents: that of the active workspace `workspaceId`, so that each company of a
 * file prints as itself; the first workspace row when the active one has none yet (the placeholder
 * workspace before the first sign-in). Empty when there is no row.
 */
export async function loadPrintIdentity(workspaceId: string): Promise<WorkspaceIdentity> {
  const [row] = await select<Record<string, unknown>>(
    `${IDENTITY_SELECT} ORDER BY id = $1 DESC, rowid ASC LIMIT 1`,
    [workspaceId],
  );
  return row === undefined ? EMPTY_IDENTITY : toIdentity(row);
}

/**
 * Writes the identity and marks the row for synchronisation. A workspace without a row (the placeholder
 * workspace before the first sign-in) is reported, not passed off as saved.
 */
export async function saveIdentity(workspaceId: string, identity: WorkspaceIdentity): Promise<SaveOutcome> {
  const columns = Object.fromEntries(IDENTITY_COLUMNS.map((column) => [column, identity[column]]));
  try {
    const result = await updateTracked('workspaces', workspaceId, columns);
    return result.rowsAffected > 0 ? SAVED : { ok: false, error: NO_WORKSPACE_ROW_TEXT };
  } catch (failure) {
    return refusedSave(failure, IDENTITY_SAVE_FAILED_TEXT, 'sentenceAndCause');
  }
}
