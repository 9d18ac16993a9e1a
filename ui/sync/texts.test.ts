// The host sends codes; the sentences people and developers read are these, word for word.

import { describe, expect, it } from 'vitest';

import { codedFailure, type CodedFailure } from '../data/invoke';
import { SYNC_TEXTS, syncFailureText, syncNoteLine, type SyncNote } from './texts';

describe('sync texts', () => {
  it('names the steps in order, the same on both screens', () => {
    for (const lang of ['fr', 'en'] as const) {
      expect(Object.values(SYNC_TEXTS[lang].steps)).toEqual([
        'Initializing connection...',
        'Resolving synchronization history...',
        'Gathering local changes...',
        'Uploading local cache to server...',
        'Applying server modifications to local database...',
        'Cleaning local database logs...',
        'Finalizing local workspace setup...',
        'Sync Completed!',
      ]);
    }
  });

  const failures: [CodedFailure, string][] = [
    [
      {
        code: 'fetch_failed',
        text: 'Could not connect: Connection refused',
        endpoint: 'http://cloud.test/api/sync',
      },
      'Failed to fetch from http://cloud.test/api/sync: Could not connect: Connection refused',
    ],
    [
      { code: 'server_error', text: 'database is on fire' },
      'Sync server responded with error: database is on fire',
    ],
    [
      { code: 'redirect', text: '', status: 302 },
      'Sync server answered with a redirect (HTTP 302), which is not followed: check the cloud service address.',
    ],
    [
      { code: 'reply_limits', text: 'nested deeper than 64 levels' },
      'Sync server sent a reply nested deeper than 64 levels; nothing was stored.',
    ],
    [{ code: 'not_json', text: '<html>' }, 'Sync server sent a response that is not JSON: <html>'],
    [
      { code: 'incomplete_reply', text: '' },
      'Sync server sent a response without timestamp or serverChanges',
    ],
    [{ code: 'endless_pages', text: '' }, 'Sync server kept answering in pages; the run stopped.'],
    [
      { code: 'database', text: 'UNIQUE constraint failed: clients.email' },
      'UNIQUE constraint failed: clients.email',
    ],
  ];
  it.each(failures)('words the failure %j', (failure, sentence) => {
    expect(syncFailureText('fr', failure)).toBe(sentence);
    expect(syncFailureText('en', failure)).toBe(sentence);
  });

  it('asks to sign in in the interface language', () => {
    expect(syncFailureText('fr', { code: 'session_expired', text: '' })).toBe(
      'Session expirée : déconnectez-vous puis reconnectez-vous.',
    );
    expect(syncFailureText('en', { code: 'session_expired', text: '' })).toBe(
      'Session expired: sign out and sign in again.',
    );
    expect(syncFailureText('en', { code: 'not_signed_in', text: '' })).toBe(
      'Not signed in to the cloud service: sign in first.',
    );
  });

  it('reads a coded failure from the rejection text, and nothing from a plain one', () => {
    expect(codedFailure('{"code":"server_error","text":"down"}')).toEqual({
      code: 'server_error',
      text: 'down',
    });
    expect(codedFailure(new Error('{"code":"not_json","text":"<p>"}'))).toEqual({
      code: 'not_json',
      text: '<p>',
    });
    for (const plain of ['database is locked', '{not json', '{"text":"no code"}', '[1]', null]) {
      expect(codedFailure(plain)).toBeNull();
    }
  });

  const notes: [SyncNote, string, boolean][] = [
    [
      { kind: 'placeholder', table: 'clients', id: 'c-9' },
      '[Sync] Client c-9 not found locally. Inserting placeholder.',
      false,
    ],
    [
      { kind: 'placeholder', table: 'commerciaux', id: 'rep-9' },
      '[Sync] Commercial rep-9 not found locally. Inserting placeholder.',
      false,
    ],
    [
      { kind: 'kept_local', table: 'clients', id: 'edited' },
      '[Sync] Client edited was changed here during this run; the local version is kept and sent next time.',
      false,
    ],
    [
      { kind: 'deletion_kept', table: 'clients', id: 'c-1' },
      '[Sync] Client c-1 is deleted but other rows still refer to it; it stays hidden and is removed once they are gone.',
      false,
    ],
    [
      { kind: 'renumbered', table: 'invoices', id: 'inv-1', from: 'FAC-2026-0001', to: 'FAC-2026-0002' },
      '[Sync] Invoice FAC-2026-0001 is now FAC-2026-0002: another desktop issued it first.',
      false,
    ],
    [
      { kind: 'fetch_failed', table: '', id: '', text: 'Could not connect' },
      '[Sync] Fetch failed: Could not connect',
      true,
    ],
  ];
  it.each(notes)('writes the console line of %j', (note, line, failure) => {
    expect(syncNoteLine(note)).toEqual({ line, failure });
  });
});
