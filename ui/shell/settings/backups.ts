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

interface ChosenCopy {
  file: string;
  name: string;
}

interface HostRestore {
  ready?: unknown;
  restored?: unknown;
  safetyCopy?: unknown;
  refused?: unknown;
  message?: unknown;
}

/**
 * Asks the user for a copy and puts it in place of the database once the host has checked it. The host
 * keeps the chosen file (the page holds only its handle); the check and the copy of the current data run
 * on a worker, announced by `onChecking`, and only the replace itself waits for the window.
 */
export async function restoreBackup(onChecking: (name: string) => void = () => {}): Promise<RestoreOutcome> {
  const chosen = await invoke<ChosenCopy | null>('choose_restore_file');
  if (chosen === null) return { kind: 'cancelled' };
  onChecking(chosen.name);
  const checked = await invoke<HostRestore>('prepare_restore', { file: chosen.file });
  if (typeof checked.ready !== 'string') {
    const cause = (DATABASE_FAILURE_CAUSES as readonly unknown[]).includes(checked.refused)
      ? (checked.refused as DatabaseFailureCause)
      : 'other';
    return { kind: 'refused', cause, message: typeof checked.message === 'string' ? checked.message : '' };
  }
  const answer = await invoke<HostRestore>('restore_backup');
  return {
    kind: 'restored',
    name: typeof answer.restored === 'string' ? answer.restored : checked.ready,
    safetyCopy: typeof answer.safetyCopy === 'string' ? answer.safetyCopy : '',
  };
}
