// Loading the workspace context: the workspaces of the file, the current one, and the current member's
// profile and role. The first real user of a workspace without members becomes its owner.

import { isoNow } from '../data/time';
import { ids } from '../data/ids';
import { execute, select } from '../data/sql';

export type Role = 'OWNER' | 'ADMIN' | 'MEMBER' | 'VIEWER' | (string & {});

export interface WorkspaceRow {
  id: string;
  name: string;
  type: string | null;
  avatar: string | null;
  image?: string | null;
}

export interface Profile {
  name: string | null;
  email: string | null;
  image: string | null;
}

export interface WorkspaceContextValue {
  workspaces: WorkspaceRow[];
  current: WorkspaceRow;
  profile: Profile;
  role: Role;
}

/** Shown until a real workspace row exists (a fresh file). */
export const PLACEHOLDER_WORKSPACE: WorkspaceRow = {
  id: 'default_workspace',
  name: 'Personal Workspace',
  type: 'PERSONAL',
  avatar: null,
};

/** Shown when the current workspace has no member and no user can be made its owner. */
export const PLACEHOLDER_PROFILE: Profile = {
  name: 'Zellivant User',
  email: 'user@zellivant.local',
  image: null,
};

interface MemberRow {
  role: string | null;
  name: string | null;
  email: string | null;
  image: string | null;
}

const selectMember = (workspaceId: string) =>
  select<MemberRow>(
    `SELECT wm.role AS role, u.name AS name, u.email AS email, u.image AS image
       FROM workspace_members wm JOIN users u ON u.id = wm.user_id
      WHERE wm.workspace_id = $1
      LIMIT 1`,
    [workspaceId],
  );

/** Users synchronised from other members or made up by the cloud service never become the local owner. */
export function chooseOwnerId(userIds: readonly string[]): string | undefined {
  const real = userIds.find((id) => !/collaborator|placeholder/i.test(id));
  return real ?? userIds[0];
}

/** Runs the load; a database failure rejects (the caller keeps what it showed). */
export async function loadWorkspaceContext(workspaceId: string): Promise<WorkspaceContextValue> {
  const rows = await select<WorkspaceRow>('SELECT * FROM workspaces');
  const workspaces = rows.length > 0 ? rows : [PLACEHOLDER_WORKSPACE];
  const current =
    workspaces.find((workspace) => workspace.id === workspaceId) ?? workspaces[0] ?? PLACEHOLDER_WORKSPACE;

  let members = await selectMember(workspaceId);
  // Only a stored workspace can have members: for the placeholder (before the first sign-in) the database
  // would refuse the row, and that refusal would fail every load of the shell.
  const stored = rows.some((workspace) => workspace.id === workspaceId);
  if (members.length === 0 && stored) {
    const users = await select<{ id: string }>('SELECT id FROM users');
    const ownerId = chooseOwnerId(users.map((user) => user.id));
    if (ownerId !== undefined) {
      const now = isoNow();
      await execute(
        `INSERT INTO workspace_members (id, workspace_id, user_id, role, joined_at, updated_at)
         VALUES ($1, $2, $3, 'OWNER', $4, $4)
         ON CONFLICT DO NOTHING`,
        [ids.membershipId(ownerId, workspaceId), workspaceId, ownerId, now],
      );
      members = await selectMember(workspaceId);
    }
  }

  const member = members[0];
  if (member === undefined) return { workspaces, current, profile: PLACEHOLDER_PROFILE, role: 'OWNER' };
  return {
    workspaces,
    current,
    profile: { name: member.name, email: member.email, image: member.image },
    role: member.role ?? 'MEMBER',
  };
}
