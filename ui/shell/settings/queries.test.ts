// The settings screen's statements against the real SQL bridge (the host's command table behind the
// stdio harness).

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { execute, resetSharedHandle, select } from '../../data/sql';
import { type Harness, harnessAvailable, startHarness } from '../../testing/harness';
import { verifyPassword } from './password';
import {
  EMPTY_IDENTITY as EMPTY_COMPANY,
  loadIdentity as loadCompany,
  loadPrintIdentity,
  NO_WORKSPACE_ROW_TEXT as NO_COMPANY_ROW_TEXT,
  saveIdentity as saveCompany,
  type WorkspaceIdentity as CompanyDetails,
} from '../../company/identity';
import { loadProfileUser, NO_USER_TEXT, saveProfile } from './queries';

const ISO_FORM = /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/;
const OLD_STAMP = '2024-01-01 00:00:00';

async function insertUser(id: string, extra: { password?: string; is_dirty?: number } = {}): Promise<void> {
  await execute(
    `INSERT INTO users (id, name, email, password, image, is_dirty, created_at, updated_at)
     VALUES ($1, $2, $3, $4, NULL, $5, $6, $6)`,
    [id, `Name of ${id}`, `${id}@example.ma`, extra.password ?? null, extra.is_dirty ?? 0, OLD_STAMP],
  );
}

async function insertWorkspace(id: string): Promise<void> {
  await execute(
    `INSERT INTO workspaces (id, name, ice, created_at, updated_at) VALUES ($1, 'Atlas Négoce', '001', $2, $2)`,
    [id, OLD_STAMP],
  );
}

async function addMember(userId: string, workspaceId: string): Promise<void> {
  await execute(
    `INSERT INTO workspace_members (id, workspace_id, user_id, role, joined_at, updated_at)
     VALUES ($1, $2, $3, 'OWNER', $4, $4)`,
    [`${userId}_${workspaceId}`, workspaceId, userId, OLD_STAMP],
  );
}

const company: CompanyDetails = {
  name: 'Rif Distribution SARL',
  email: 'contact@rifdistribution.ma',
  phone: '05 22 00 00 00',
  gsm: '06 61 00 00 00',
  fax: '',
  address: '12 Rue de Fès',
  city: 'Tanger',
  ice: '001234567000089',
  identifiantFiscal: '12345678',
  registreCommerce: '4521 Tanger',
  taxeProfessionnelle: '87654321',
  cnss: '11223344',
  bankAccount: 'Banque — 007 810 0000000000000000 00',
  avatar: 'data:image/png;base64,iVBORw0KGgo=',
};

describe.skipIf(!harnessAvailable())('settings statements', () => {
  let harness: Harness;

  beforeEach(async () => {
    resetSharedHandle();
    harness = await startHarness();
  });
  afterEach(async () => {
    vi.restoreAllMocks();
    await harness.stop();
  });

  describe('loading the profile user', () => {
    it('takes the workspace member first', async () => {
      await insertWorkspace('ws-1');
      await insertUser('user-1');
      await insertUser('user-2');
      await addMember('user-2', 'ws-1');
      expect(await loadProfileUser('ws-1')).toEqual({
        id: 'user-2',
        name: 'Name of user-2',
        email: 'user-2@example.ma',
        image: null,
      });
    });

    it.each([
      [['collaborator-1', 'placeholder-2', 'user-3', 'user-4'], 'user-3'],
      [['collaborator-1', 'placeholder-2'], 'collaborator-1'],
      [[], null],
    ])('without a member, among users %j takes %s', async (userIds, expected) => {
      for (const id of userIds) await insertUser(id);
      expect((await loadProfileUser('ws-without-members'))?.id ?? null).toBe(expected);
    });

    it('reads the company of the workspace with NULL columns as empty text, and null without a row', async () => {
      expect(await loadPrintIdentity('ws-1')).toEqual(EMPTY_COMPANY);
      await insertWorkspace('ws-1');
      expect((await loadPrintIdentity('ws-1')).name).toBe('Atlas Négoce');
      expect(await loadCompany('ws-1')).toEqual({ ...EMPTY_COMPANY, name: 'Atlas Négoce', ice: '001' });
      expect(await loadCompany('default_workspace')).toBeNull();
    });

    it('prints the active company of a file that holds two, the first one while the active has no row', async () => {
      await insertWorkspace('ws-1');
      await execute(
        `INSERT INTO workspaces (id, name, ice, created_at, updated_at) VALUES ('ws-2', 'Souss Frais', '002', $1, $1)`,
        [OLD_STAMP],
      );
      expect((await loadPrintIdentity('ws-2')).name).toBe('Souss Frais');
      expect((await loadPrintIdentity('ws-1')).name).toBe('Atlas Négoce');
      expect((await loadPrintIdentity('default_workspace')).name).toBe('Atlas Négoce');
    });
  });

  describe('saving the profile', () => {
    const changes = { name: 'Amina B.', email: 'amina@example.ma', image: 'data:image/png;base64,AA==' };

    it('with an empty password keeps the stored hash and the sync flag as they were', async () => {
      await insertUser('user-1', { password: 'pbkdf2-sha256$600000$c2FsdA==$aGFzaA==', is_dirty: 0 });
      await insertUser('user-2', { password: 'pbkdf2-sha256$600000$b2xk$b2xk', is_dirty: 1 });

      expect(await saveProfile('user-1', { ...changes, password: '' })).toEqual({ ok: true });
      expect(await saveProfile('user-2', { ...changes, email: 'b@example.ma', password: '' })).toEqual({
        ok: true,
      });

      const rows = await select<Record<string, unknown>>(
        'SELECT id, name, email, image, password, is_dirty, updated_at FROM users ORDER BY id',
      );
      expect(rows).toMatchObject([
        { ...changes, password: 'pbkdf2-sha256$600000$c2FsdA==$aGFzaA==', is_dirty: 0 },
        { email: 'b@example.ma', password: 'pbkdf2-sha256$600000$b2xk$b2xk', is_dirty: 1 },
      ]);
      for (const row of rows) expect(row.updated_at).toMatch(ISO_FORM);
    });

    it('with a password stores a verifiable salted hash, never the text', async () => {
      await insertUser('user-1', { password: 'pbkdf2-sha256$600000$c2FsdA==$aGFzaA==' });
      expect(await saveProfile('user-1', { ...changes, password: 'Nouveau-2025' })).toEqual({ ok: true });
      const [row] = await select<{ password: string; is_dirty: number }>(
        'SELECT password, is_dirty FROM users',
      );
      expect(row?.password).toMatch(/^pbkdf2-sha256\$600000\$/);
      expect(row?.password).not.toContain('Nouveau-2025');
      expect(await verifyPassword('Nouveau-2025', row?.password ?? '')).toBe(true);
      expect(row?.is_dirty).toBe(0);
    });

    it('reports a missing user id and the database error text, writing nothing', async () => {
      await insertUser('user-1');
      await insertUser('user-2');
      vi.spyOn(console, 'error').mockImplementation(() => {});
      expect(await saveProfile('', { ...changes, password: '' })).toEqual({ ok: false, error: NO_USER_TEXT });
      const taken = await saveProfile('user-1', { ...changes, email: 'user-2@example.ma', password: '' });
      expect(taken.ok).toBe(false);
      expect(taken.ok ? '' : taken.error).toMatch(/UNIQUE constraint failed: users\.email/);
      expect(await select('SELECT name, updated_at FROM users WHERE id = $1', ['user-1'])).toEqual([
        { name: 'Name of user-1', updated_at: OLD_STAMP },
      ]);
    });
  });

  describe('saving the company', () => {
    it('writes every column, an ISO time stamp, and marks the row for synchronisation', async () => {
      await insertWorkspace('ws-1');
      await insertWorkspace('ws-2');
      expect(await saveCompany('ws-1', company)).toEqual({ ok: true });

      expect(await loadCompany('ws-1')).toEqual(company);
      const rows = await select<{ id: string; is_dirty: number; updated_at: string }>(
        'SELECT id, is_dirty, updated_at FROM workspaces ORDER BY id',
      );
      expect(rows[0]?.is_dirty).toBe(1);
      expect(rows[0]?.updated_at).toMatch(ISO_FORM);
      expect(rows[1]).toEqual({ id: 'ws-2', is_dirty: 0, updated_at: OLD_STAMP });
    });

    it('writes emptied fields as empty text, so a removed logo is gone', async () => {
      await insertWorkspace('ws-1');
      await saveCompany('ws-1', company);
      expect(await saveCompany('ws-1', { ...company, avatar: '', fax: '' })).toEqual({ ok: true });
      expect(await select('SELECT avatar, fax FROM workspaces')).toEqual([{ avatar: '', fax: '' }]);
    });

    it('reports a workspace without a row as a failure and creates nothing', async () => {
      expect(await saveCompany('default_workspace', company)).toEqual({
        ok: false,
        error: NO_COMPANY_ROW_TEXT,
      });
      expect(await select('SELECT COUNT(*) AS count FROM workspaces')).toEqual([{ count: 0 }]);
    });
  });
});
