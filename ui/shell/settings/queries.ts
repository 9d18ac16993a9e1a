// Every statement of the settings screen: the profile user and the company row it edits. Loads reject
// on a database failure (the screen logs them); saves never reject and answer with an outcome instead,
// because the screen shows a failed save as text beside the form.

import { errorText } from '../../data/invoke';
import { execute, SecretValue, select } from '../../data/sql';
import { isoNow } from '../../data/time';
import { chooseOwnerId } from '../workspaceContext';
import { hashPassword } from './password';

export interface ProfileUser {
  id: string;
  name: string | null;
  email: string | null;
  image: string | null;
}

/** The company identity printed on documents; every member is the form's text ('' for NULL). */
export interface CompanyDetails {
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
  avatar: string;
}

export const COMPANY_COLUMNS = [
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
] as const satisfies readonly (keyof CompanyDetails)[];

export const EMPTY_COMPANY: CompanyDetails = Object.fromEntries(
  COMPANY_COLUMNS.map((column) => [column, '']),
) as unknown as CompanyDetails;

export type SaveOutcome = { ok: true } | { ok: false; error: string };

export const NO_USER_TEXT = 'No active user ID found to update.';
export const PROFILE_SAVE_FAILED_TEXT = 'Failed to save user profile.';
export const PROFILE_GONE_TEXT =
  'This user no longer exists in the local database; the profile was not saved.';
export const COMPANY_SAVE_FAILED_TEXT = 'Failed to save workspace details.';
export const NO_COMPANY_ROW_TEXT =
  'This workspace has no company record in the local database yet (sign in and synchronise first); nothing was saved.';

const USER_COLUMNS = 'u.id AS id, u.name AS name, u.email AS email, u.image AS image';

/**
 * The user whose profile the screen edits: the workspace's member, else the local owner (users that came
 * from other members or were made up by the cloud service are passed over), else nobody.
 */
export async function loadProfileUser(workspaceId: string): Promise<ProfileUser | null> {
  const members = await select<ProfileUser>(
    `SELECT ${USER_COLUMNS} FROM workspace_members wm JOIN users u ON u.id = wm.user_id
      WHERE wm.workspace_id = $1 LIMIT 1`,
    [workspaceId],
  );
  if (members[0] !== undefined) return members[0];
  const users = await select<ProfileUser>(`SELECT ${USER_COLUMNS} FROM users u`);
  const ownerId = chooseOwnerId(users.map((user) => user.id));
  return users.find((user) => user.id === ownerId) ?? null;
}

/** The workspace's company details, or null when the workspace has no row. */
export async function loadCompany(workspaceId: string): Promise<CompanyDetails | null> {
  const rows = await select<Record<string, string | null>>(
    `SELECT ${COMPANY_COLUMNS.join(', ')} FROM workspaces WHERE id = $1`,
    [workspaceId],
  );
  const row = rows[0];
  if (row === undefined) return null;
  return Object.fromEntries(
    COMPANY_COLUMNS.map((column) => [column, row[column] ?? '']),
  ) as unknown as CompanyDetails;
}

export interface ProfileChanges {
  name: string;
  email: string;
  image: string;
  /** The new password as typed; empty keeps the stored hash. */
  password: string;
}

function failure(caught: unknown, fallback: string): SaveOutcome {
  const text = errorText(caught);
  return { ok: false, error: text === '' ? fallback : text };
}

/**
 * Writes the profile. `is_dirty` stays as it is: the profile is the cloud account's, and the cloud
 * service does not take it back from this machine.
 */
export async function saveProfile(userId: string, changes: ProfileChanges): Promise<SaveOutcome> {
  if (userId === '') return { ok: false, error: NO_USER_TEXT };
  try {
    const values: unknown[] = [changes.name, changes.email, changes.image, isoNow()];
    let passwordSet = '';
    if (changes.password !== '') {
      values.push(new SecretValue(await hashPassword(changes.password)));
      passwordSet = `, password = $${values.length}`;
    }
    values.push(userId);
    const result = await execute(
      `UPDATE users SET name = $1, email = $2, image = $3, updated_at = $4${passwordSet}
        WHERE id = $${values.length}`,
      values,
    );
    return result.rowsAffected > 0 ? { ok: true } : { ok: false, error: PROFILE_GONE_TEXT };
  } catch (caught) {
    return failure(caught, PROFILE_SAVE_FAILED_TEXT);
  }
}

/**
 * Writes the company details and marks the row for synchronisation. A workspace without a row (the
 * placeholder workspace before the first sign-in) is reported, not passed off as saved.
 */
export async function saveCompany(workspaceId: string, details: CompanyDetails): Promise<SaveOutcome> {
  const assignments = COMPANY_COLUMNS.map((column, index) => `${column} = $${index + 1}`);
  const values: unknown[] = COMPANY_COLUMNS.map((column) => details[column]);
  values.push(isoNow(), workspaceId);
  try {
    const result = await execute(
      `UPDATE workspaces SET ${assignments.join(', ')}, updated_at = $${values.length - 1}, is_dirty = 1
        WHERE id = $${values.length}`,
      values,
    );
    return result.rowsAffected > 0 ? { ok: true } : { ok: false, error: NO_COMPANY_ROW_TEXT };
  } catch (caught) {
    return failure(caught, COMPANY_SAVE_FAILED_TEXT);
  }
}
