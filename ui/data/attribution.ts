// Who and where a new row belongs to: the current workspace, and the installation's user.

import { select } from './sql';
import { LocalSettings } from './settings';

/** The user id stored on rows that need one while no user has been synchronised yet. */
export const UNKNOWN_USER_ID = 'unknown-user';

/** The workspace new workspace-owned rows go to ("default_workspace" before the first sign-in). */
export function currentWorkspaceId(settings: LocalSettings = new LocalSettings()): string {
  return settings.activeWorkspaceId;
}

/** The first user of the file, or UNKNOWN_USER_ID when there is none; database failures reject. */
export async function currentUserId(): Promise<string> {
  const rows = await select<{ id: string }>('SELECT id FROM users LIMIT 1');
  return rows[0]?.id ?? UNKNOWN_USER_ID;
}
