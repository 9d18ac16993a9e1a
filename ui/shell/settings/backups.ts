// The host's copies of the database: where they go, which exist, a copy now, and the restore of one.

import { invoke } from '../../data/invoke';
import { DATABASE_FAILURE_CAUSES, type DatabaseFailureCause } from '../databaseFailure';

export interface BackupCopy {
  name: string;
  bytes: number;
  /** Seconds since 1970. */
  modified: number;
}

export interface BackupStatus {
  folder: string;
  copies: BackupCopy[];
}

export type RestoreOutcome =
  | { kind: 'cancelled' }
  | { kind: 'restored'; name: string; safetyCopy: string }
  | { kind: 'refused'; cause: DatabaseFailureCause; message: string };

export function backupStatus(): Promise<BackupStatus> {
  return invoke<BackupStatus>('backup_status');
}

/** Answers the new copy's name. */
export function backUpNow(): Promise<string> {
  return invoke<string>('backup_now');
}

/** Answers the folder chosen, or null when the user cancelled. */
export function chooseBackupFolder(): Promise<string | null> {
  return invoke<string | null>('choose_backup_folder');
}

interface HostRestore {
  restored?: unknown;
  safetyCopy?: unknown;
  refused?: unknown;
  message?: unknown;
}

/** Asks the user for a copy and puts it in place of the database once the host has checked it. */
export async function restoreBackup(): Promise<RestoreOutcome> {
  const answer = await invoke<HostRestore | null>('restore_backup');
  if (answer === null) return { kind: 'cancelled' };
  if (typeof answer.restored === 'string') {
    return {
      kind: 'restored',
      name: answer.restored,
      safetyCopy: typeof answer.safetyCopy === 'string' ? answer.safetyCopy : '',
    };
  }
  const cause = (DATABASE_FAILURE_CAUSES as readonly unknown[]).includes(answer.refused)
    ? (answer.refused as DatabaseFailureCause)
    : 'other';
  return { kind: 'refused', cause, message: typeof answer.message === 'string' ? answer.message : '' };
}
