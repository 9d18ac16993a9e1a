// The conflicts in words: every reason code with what its detail adds (and without it), the plural of the
// count in each language, the kinds, and which resolutions a conflict offers.

import { describe, expect, it } from 'vitest';

import { actionsFor, parseDetail, type SyncConflict } from './queries';
import { CONFLICT_TEXTS, conflictName, kindText, reasonText } from './texts';

function conflict(reason: string, detail: Record<string, unknown> = {}, label = 'FAC-2026-0042') {
  return { reason, detail, label };
}

describe('reason texts', () => {
  it.each([
    ['number_taken', { number: 'FAC-2026-0042' }, 'Number FAC-2026-0042 is already used on the service'],
    ['number_taken', {}, 'Number FAC-2026-0042 is already used'],
    ['duplicate', { column: 'email' }, 'already has the same value (email)'],
    ['duplicate', {}, 'Another record on this desktop already has the same value'],
    ['missing_reference', {}, 'Refers to a record this desktop cannot find'],
    ['invalid_row', { column: 'total' }, 'The received data is invalid (total)'],
    ['missing_id', {}, 'Received without an identifier'],
    ['other_workspace', {}, 'Belongs to another workspace'],
    ['refused', { message: 'workspace mismatch' }, 'Refused by the service: workspace mismatch'],
    ['refused', { message: '  ' }, 'Refused by the service'],
    ['deleted_elsewhere', {}, 'Deleted on another desktop; this desktop’s edit was kept'],
    ['edited_on_both', { columns: ['phone', 'address'] }, '(phone, address); the later change won'],
    ['edited_on_both', { columns: [] }, 'Changed here and on another desktop; the later change won'],
    ['database', { message: 'disk I/O error' }, 'Local database error: disk I/O error'],
    ['made_up_code', {}, 'Could not be synchronised (made_up_code)'],
  ])('%s with %j reads "…%s…"', (reason, detail, words) => {
    expect(reasonText(conflict(reason, detail), 'en')).toContain(words);
  });

  it('has French words for every code it knows', () => {
    const codes = Object.keys(CONFLICT_TEXTS.fr.reasons).filter((code) => code !== 'unknown');
    for (const code of codes) {
      const french = reasonText(conflict(code), 'fr');
      expect(french).not.toBe(reasonText(conflict(code), 'en'));
      expect(french).not.toContain('Synchronisation impossible');
    }
    expect(reasonText(conflict('edited_on_both', { columns: ['phone'] }), 'fr')).toBe(
      'Modifié ici et sur un autre poste (phone) ; la modification la plus récente l’a emporté',
    );
  });
});

describe('counts, kinds and names', () => {
  it.each([
    [0, '0 conflit', '0 conflicts'],
    [1, '1 conflit', '1 conflict'],
    [2, '2 conflits', '2 conflicts'],
    [12, '12 conflits', '12 conflicts'],
  ])('%i reads "%s" and "%s"', (n, fr, en) => {
    expect(CONFLICT_TEXTS.fr.count(n)).toBe(fr);
    expect(CONFLICT_TEXTS.en.count(n)).toBe(en);
  });

  it('names the kind, falling back for a kind it does not know (also one named like a built-in)', () => {
    expect(kindText('livreurs', 'fr')).toBe('Livreur');
    expect(kindText('lineItems', 'en')).toBe('Document line');
    expect(kindText('constructor', 'en')).toBe('Record');
    expect(kindText('warehouses', 'fr')).toBe('Fiche');
  });

  it('names the record by its label, else its id, else says it has none', () => {
    expect(conflictName({ label: 'Droguerie Zerktouni', rowId: 'client-1' }, 'fr')).toBe(
      'Droguerie Zerktouni',
    );
    expect(conflictName({ label: ' ', rowId: 'client-1' }, 'fr')).toBe('client-1');
    expect(conflictName({ label: '', rowId: '' }, 'en')).toBe('Unnamed');
  });
});

describe('what a conflict offers', () => {
  it.each<[Pick<SyncConflict, 'rowId' | 'hasTheirs'>, string[]]>([
    [{ rowId: 'inv-1', hasTheirs: true }, ['retry', 'mine', 'theirs']],
    [{ rowId: 'inv-1', hasTheirs: false }, ['retry', 'mine']],
    [{ rowId: '', hasTheirs: true }, ['retry', 'theirs']],
  ])('%j offers %j', (conflict, actions) => {
    expect(actionsFor(conflict)).toEqual(actions);
  });

  it('reads only a JSON object as the detail', () => {
    expect(parseDetail('{"column":"email"}')).toEqual({ column: 'email' });
    for (const text of [null, '', 'not json', '[1,2]', '"text"', 'null'])
      expect(parseDetail(text)).toEqual({});
  });
});
