// The page's side of the cloud service. The host makes every request and keeps the access token, so
// nothing here ever sees it: the page asks for a sign-in outcome, starts runs and hears their progress.

import { listen } from '../data/events';
import { codedFailure, errorText, invoke } from '../data/invoke';
import { LocalSettings } from '../data/settings';
import { syncFailureText, syncNoteLine, type SyncNote, type SyncStep } from './texts';

/** Raised by the host during a run: `{runId, step, percent}` for each step, `{runId, note}` for console notes. */
export const SYNC_PROGRESS_EVENT = 'zellivant://sync-progress';

export type SyncProgress = (step: SyncStep, percent: number) => void;

export interface SignedInUser {
  id: string;
  name?: string | null;
  email?: string | null;
  image?: string | null;
  role?: string | null;
}

export interface SignedInWorkspace {
  id: string;
  name?: string | null;
  type?: string | null;
  ice?: string | null;
  identifiantFiscal?: string | null;
  registreCommerce?: string | null;
  taxeProfessionnelle?: string | null;
  address?: string | null;
  city?: string | null;
  cnss?: string | null;
  phone?: string | null;
  fax?: string | null;
  gsm?: string | null;
  bankAccount?: string | null;
  email?: string | null;
}

/** The sign-in outcome; complete only when `success` is exactly true. */
export interface SignInResult {
  success?: unknown;
  user?: SignedInUser;
  workspace?: SignedInWorkspace;
}

interface ProgressPayload {
  runId: string;
  step?: SyncStep;
  percent?: number;
  note?: SyncNote;
}

/** 32 random lower-case hexadecimal digits. */
export function newSignInToken(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

/** The address of the cloud service's sign-in page for `token`. */
export function signInPageUrl(token: string): Promise<string> {
  return invoke<string>('cloud_sign_in_url', { token });
}

/** Asks the cloud service how the sign-in of `token` stands; the host keeps the access token it may bring. */
export function fetchSignInOutcome(token: string): Promise<SignInResult> {
  return invoke<SignInResult>('cloud_sign_in_status', { token });
}

/** Opens `url` in the desktop's web browser. */
export async function openInBrowser(url: string): Promise<void> {
  await invoke('plugin:opener|open_url', { url });
}

/** Forgets the access token the host keeps. */
export async function forgetCloudAccess(): Promise<void> {
  await invoke('cloud_sign_out');
}

/** A document of this desktop that took the next free number because another desktop issued its own first. */
export interface Renumbering {
  kind: string;
  id: string;
  from: string;
  to: string;
}

/** What one run brought: the service's time, the numbers changed here, the workspace's open conflicts. */
export interface SyncOutcome {
  timestamp: string;
  renumbered: Renumbering[];
  conflicts: number;
}

let runCounter = 0;

/**
 * Runs one synchronisation of `workspaceId` in the host; the service's timestamp also becomes the
 * workspace's local-setting watermark. Rejects with an Error carrying the failure's sentence in the
 * interface's language.
 */
export async function runSync(
  workspaceId: string,
  onProgress?: SyncProgress,
  settings: LocalSettings = new LocalSettings(),
): Promise<SyncOutcome> {
  const runId = `${Date.now()}-${++runCounter}`;
  const stopListening = await listen<ProgressPayload>(SYNC_PROGRESS_EVENT, ({ payload }) => {
    if (payload.runId !== runId) return;
    if (payload.note !== undefined) {
      const { line, failure } = syncNoteLine(payload.note);
      if (failure) console.error(line);
      else console.info(line);
    } else if (onProgress && payload.step !== undefined && payload.percent !== undefined) {
      onProgress(payload.step, payload.percent);
    }
  });
  try {
    const outcome = await invoke<SyncOutcome>('cloud_sync', { workspaceId, runId });
    settings.setLastSyncedAt(workspaceId, outcome.timestamp);
    return outcome;
  } catch (failure) {
    const coded = codedFailure(failure);
    throw new Error(coded ? syncFailureText(settings.language, coded) : errorText(failure), {
      cause: failure,
    });
  } finally {
    void stopListening().catch(() => undefined);
  }
}
