// Writes the signed-in user, the workspace and the membership into the local database, as the cloud
// service reported them. These rows are not tracked: synchronisation never sends them back.

import { execute } from '../data/sql';
import { isoNow } from '../data/time';
import type { SignInResult } from './cloud';

const WORKSPACE_CONTACT_FIELDS = ['cnss', 'phone', 'fax', 'gsm', 'bankAccount', 'email'] as const;

/** An absent or empty text is stored as NULL. */
function orNull(value: string | null | undefined): string | null {
  return value === undefined || value === null || value === '' ? null : value;
}

/** Upserts the three rows; rows written before a failure stay. Returns the workspace id. */
export async function seedSignedInRows(result: SignInResult, now: string = isoNow()): Promise<string> {
  const user = result.user;
  const workspace = result.workspace;
  if (user?.id === undefined || workspace?.id === undefined) {
    throw new Error('The sign-in result names no user or no workspace.');
  }

  await execute(
    `INSERT INTO users (id, name, email, password, image, created_at, updated_at)
     VALUES ($1, $2, $3, NULL, $4, $5, $5)
     ON CONFLICT (id) DO UPDATE SET name = excluded.name, email = excluded.email, image = excluded.image,
       updated_at = excluded.updated_at`,
    [user.id, user.name || 'Default User', user.email ?? null, user.image ?? null, now],
  );

  const contacts = WORKSPACE_CONTACT_FIELDS.map((field) => orNull(workspace[field]));
  await execute(
    `INSERT INTO workspaces (id, name, type, ice, identifiantFiscal, registreCommerce, taxeProfessionnelle,
       address, city, cnss, phone, fax, gsm, bankAccount, email, created_at, updated_at)
     VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15, $16, $16)
     ON CONFLICT (id) DO UPDATE SET name = excluded.name, type = excluded.type, ice = excluded.ice,
       identifiantFiscal = excluded.identifiantFiscal, registreCommerce = excluded.registreCommerce,
       taxeProfessionnelle = excluded.taxeProfessionnelle, address = excluded.address, city = excluded.city,
       cnss = excluded.cnss, phone = excluded.phone, fax = excluded.fax, gsm = excluded.gsm,
       bankAccount = excluded.bankAccount, email = excluded.email, updated_at = excluded.updated_at`,
    [
      workspace.id,
      workspace.name ?? null,
      workspace.type ?? null,
      workspace.ice ?? null,
      workspace.identifiantFiscal ?? null,
      workspace.registreCommerce ?? null,
      workspace.taxeProfessionnelle ?? null,
      workspace.address ?? null,
      workspace.city ?? null,
      ...contacts,
      now,
    ],
  );

  await execute(
    `INSERT INTO workspace_members (id, workspace_id, user_id, role, joined_at, updated_at)
     VALUES ($1, $2, $3, $4, $5, $5)
     ON CONFLICT (id) DO UPDATE SET role = excluded.role, updated_at = excluded.updated_at`,
    [`${user.id}_${workspace.id}`, workspace.id, user.id, user.role || 'OWNER', now],
  );
  return workspace.id;
}

/** The error line's text for a failed setup. */
export function setupFailureText(failure: unknown): string {
  let text: string;
  if (failure instanceof Error) text = `${failure.name}: ${failure.message}`;
  else if (typeof failure === 'object' && failure !== null) {
    text = JSON.stringify(failure, Object.getOwnPropertyNames(failure));
  } else text = String(failure);
  return text === '' ? 'An error occurred during sync setup.' : text;
}
