// The words of a synchronisation run. The host reports its steps, console notes and failures as codes with
// data; these tables are the only words for them.

import type { CodedFailure } from '../data/invoke';
import type { Language } from '../data/settings';

/** A run's steps, in order, as the host reports them (with their percent). */
export type SyncStep = 'history' | 'gather' | 'upload' | 'apply' | 'clean' | 'finalize' | 'done';

/** Before the host's first step: the setup screen's own, at 0 %. */
export type SyncPhase = 'start' | SyncStep;

/** A noteworthy event of a run, for the developer console. */
export interface SyncNote {
  kind: 'placeholder' | 'kept_local' | 'deletion_kept' | 'renumbered' | 'fetch_failed';
  /** The local table of the row it is about; empty when about no row. */
  table: string;
  id: string;
  /** renumbered: the document's numbers. */
  from?: string;
  to?: string;
  /** fetch_failed: why the service could not be reached. */
  text?: string;
}

interface SyncTexts {
  steps: Record<SyncPhase, string>;
  failures: {
    not_signed_in: string;
    session_expired: string;
    fetch_failed: (endpoint: string, text: string) => string;
    redirect: (status: string) => string;
    server_error: (text: string) => string;
    reply_limits: (text: string) => string;
    not_json: (text: string) => string;
    incomplete_reply: string;
    endless_pages: string;
  };
}

// The service's side of a run speaks English on both screens, on purpose: its steps and failures are the
// words people quote to the office's administrator.
const ENGLISH_STEPS: SyncTexts['steps'] = {
  start: 'Initializing connection...',
  history: 'Resolving synchronization history...',
  gather: 'Gathering local changes...',
  upload: 'Uploading local cache to server...',
  apply: 'Applying server modifications to local database...',
  clean: 'Cleaning local database logs...',
  finalize: 'Finalizing local workspace setup...',
  done: 'Sync Completed!',
};

const ENGLISH_SERVICE_FAILURES = {
  fetch_failed: (endpoint: string, text: string) => `Failed to fetch from ${endpoint}: ${text}`,
  redirect: (status: string) =>
    `Sync server answered with a redirect (HTTP ${status}), which is not followed: check the cloud service address.`,
  server_error: (text: string) => `Sync server responded with error: ${text}`,
  reply_limits: (text: string) => `Sync server sent a reply ${text}; nothing was stored.`,
  not_json: (text: string) => `Sync server sent a response that is not JSON: ${text}`,
  incomplete_reply: 'Sync server sent a response without timestamp or serverChanges',
  endless_pages: 'Sync server kept answering in pages; the run stopped.',
};

export const SYNC_TEXTS: Record<Language, SyncTexts> = {
  fr: {
    steps: ENGLISH_STEPS,
    failures: {
      not_signed_in: "Non connecté au cloud : connectez-vous d'abord.",
      session_expired: 'Session expirée : déconnectez-vous puis reconnectez-vous.',
      ...ENGLISH_SERVICE_FAILURES,
    },
  },
  en: {
    steps: ENGLISH_STEPS,
    failures: {
      not_signed_in: 'Not signed in to the cloud service: sign in first.',
      session_expired: 'Session expired: sign out and sign in again.',
      ...ENGLISH_SERVICE_FAILURES,
    },
  },
};

const detail = (failure: CodedFailure, member: string): string => {
  const value = failure[member];
  return typeof value === 'string' || typeof value === 'number' ? String(value) : '';
};

/**
 * The sentence for a run's failure. A code without words of its own (the database refused a row, an
 * argument was wrong) shows its technical text as it stands.
 */
export function syncFailureText(lang: Language, failure: CodedFailure): string {
  const words = SYNC_TEXTS[lang].failures;
  switch (failure.code) {
    case 'not_signed_in':
      return words.not_signed_in;
    case 'session_expired':
      return words.session_expired;
    case 'fetch_failed':
      return words.fetch_failed(detail(failure, 'endpoint'), failure.text);
    case 'redirect':
      return words.redirect(detail(failure, 'status'));
    case 'server_error':
      return words.server_error(failure.text);
    case 'reply_limits':
      return words.reply_limits(failure.text);
    case 'not_json':
      return words.not_json(failure.text);
    case 'incomplete_reply':
      return words.incomplete_reply;
    case 'endless_pages':
      return words.endless_pages;
    default:
      return failure.text;
  }
}

// The console speaks English, whatever the interface's language: developers read it.
const NOUNS: Record<string, string> = {
  users: 'User',
  commerciaux: 'Commercial',
  livreurs: 'Livreur',
  clients: 'Client',
  products: 'Product',
  invoices: 'Invoice',
  line_items: 'Line item',
  payments: 'Payment',
};

/** The console line of a note, and whether it reports a failure. */
export function syncNoteLine(note: SyncNote): { line: string; failure: boolean } {
  const row = `${NOUNS[note.table] ?? note.table} ${note.id}`;
  switch (note.kind) {
    case 'placeholder':
      return { line: `[Sync] ${row} not found locally. Inserting placeholder.`, failure: false };
    case 'kept_local':
      return {
        line: `[Sync] ${row} was changed here during this run; the local version is kept and sent next time.`,
        failure: false,
      };
    case 'deletion_kept':
      return {
        line: `[Sync] ${row} is deleted but other rows still refer to it; it stays hidden and is removed once they are gone.`,
        failure: false,
      };
    case 'renumbered':
      return {
        line: `[Sync] ${NOUNS[note.table] ?? note.table} ${note.from ?? ''} is now ${note.to ?? ''}: another desktop issued it first.`,
        failure: false,
      };
    case 'fetch_failed':
      return { line: `[Sync] Fetch failed: ${note.text ?? ''}`, failure: true };
  }
}
