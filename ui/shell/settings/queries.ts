// The settings screen's own statements: the profile user (the company row belongs to the company module).
// Loads reject on a database failure (the screen logs them); saves never reject and answer with an
// outcome instead, because the screen shows a failed save as text beside the form.

import { refusedSave, type SaveOutcome } from '../../common/saveFailure';
import { type BindValue, execute, SecretValue, select } from '../../data/sql';
import { isoNow } from '../../data/time';
import { chooseOwnerId } from '../workspaceContext';
import { hashPassword } from './password';

export interface ProfileUser {
  id: string;
  name: string | null;
  email: string | null;
  image: string | null;
}

export const NO_USER_TEXT = 'No active user ID found to update.';
export const PROFILE_SAVE_FAILED_TEXT = 'Failed to save user profile.';
export const PROFILE_GONE_TEXT =
  'This user no longer exists in the local database; the profile was not saved.';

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

export interface ProfileChanges {
  name: string;
  email: string;
  image: string;
  /** The new password as typed; empty keeps the stored hash. */
  password: string;
}

/**
 * Writes the profile. `is_dirty` stays as it is: the profile is the cloud account's, and the cloud
 * service does not take it back from this machine.
 */
export async function saveProfile(userId: string, changes: ProfileChanges): Promise<SaveOutcome> {
  if (userId === '') return { ok: false, error: NO_USER_TEXT };
  try {
    const values: BindValue[] = [changes.name, changes.email, changes.image, isoNow()];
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
    return refusedSave(caught, PROFILE_SAVE_FAILED_TEXT, 'sentenceAndCause');
  }
}
