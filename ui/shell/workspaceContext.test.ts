// The workspace-context load against the real SQL bridge.

import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { execute, resetSharedHandle, select } from '../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../testing/harness';
import { chooseOwnerId, loadWorkspaceContext, PLACEHOLDER_PROFILE } from './workspaceContext';

const stamp = "datetime('now')";

describe('choosing the local owner', () => {
  it.each([
    [['collaborator-1', 'user-2', 'user-3'], 'user-2'],
    [['PLACEHOLDER-x', 'Collaborator-y'], 'PLACEHOLDER-x'],
    [['user-1'], 'user-1'],
    [[], undefined],
  ])('%j → %s', (ids, expected) => {
    expect(chooseOwnerId(ids)).toBe(expected);
  });
});

describe.skipIf(!harnessAvailable())('loading the workspace context', () => {
  let harness: Harness;

  beforeEach(async () => {
    resetSharedHandle();
    harness = await startHarness();
  });
  afterEach(() => harness.stop());

  it('shows the placeholder workspace and profile on an empty file and writes nothing', async () => {
    const context = await loadWorkspaceContext('default_workspace');
    expect(context.current).toMatchObject({
      id: 'default_workspace',
      name: 'Personal Workspace',
      type: 'PERSONAL',
    });
    expect(context.workspaces).toHaveLength(1);
    expect(context.profile).toEqual(PLACEHOLDER_PROFILE);
    expect(context.role).toBe('OWNER');
    expect(await select('SELECT * FROM workspace_members')).toEqual([]);
  });

  it('makes the one real user owner of a workspace without members, once', async () => {
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'Atlas Négoce', ${stamp}, ${stamp})`,
    );
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-2', 'Second', ${stamp}, ${stamp})`,
    );
    for (const [id, email] of [
      ['collaborator-9', 'c@example.ma'],
      ['user-1', 'amina@example.ma'],
    ] as const) {
      await execute(
        `INSERT INTO users (id, name, email, created_at, updated_at) VALUES ($1, 'Amina', $2, ${stamp}, ${stamp})`,
        [id, email],
      );
    }

    const first = await loadWorkspaceContext('ws-2');
    const second = await loadWorkspaceContext('ws-2');

    expect(first.current.id).toBe('ws-2');
    expect(first.workspaces.map((workspace) => workspace.id)).toEqual(['ws-1', 'ws-2']);
    expect(first.profile).toEqual({ name: 'Amina', email: 'amina@example.ma', image: null });
    expect(first.role).toBe('OWNER');
    expect(second).toEqual(first);
    const members = await select<{ id: string; role: string; joined_at: string; is_dirty: number }>(
      'SELECT id, role, joined_at, is_dirty FROM workspace_members',
    );
    expect(members).toHaveLength(1);
    expect(members[0]).toMatchObject({ id: 'user-1_ws-2', role: 'OWNER', is_dirty: 0 });
    expect(members[0]?.joined_at).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
  });

  it('falls back to the first workspace when the stored one is gone', async () => {
    await execute(
      `INSERT INTO workspaces (id, name, created_at, updated_at) VALUES ('ws-1', 'Atlas', ${stamp}, ${stamp})`,
    );
    const context = await loadWorkspaceContext('ws-removed');
    expect(context.current.id).toBe('ws-1');
  });
});
