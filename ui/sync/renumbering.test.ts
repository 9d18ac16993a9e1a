// The renumbering notices: both numbers named in the user's language, a long run summed up, and the
// first-run setup's changes carried over its reload (and only once).

import { describe, expect, it } from 'vitest';

import { MemoryStorage } from '../testing/memoryStorage';
import type { Renumbering } from './cloud';
import {
  HELD_RENUMBERINGS_KEY,
  holdRenumberings,
  MAX_NAMED_RENUMBERINGS,
  renumberingNotices,
  takeHeldRenumberings,
} from './renumbering';

const change = (n: number): Renumbering => ({
  kind: 'invoices',
  id: `inv-${n}`,
  from: `FAC-2026-${String(40 + n).padStart(4, '0')}`,
  to: `FAC-2026-${String(50 + n).padStart(4, '0')}`,
});

describe('renumbering notices', () => {
  it('names both numbers in either language', () => {
    const renumbered = [{ kind: 'invoices', id: 'inv-1', from: 'FAC-2026-0042', to: 'FAC-2026-0043' }];
    expect(renumberingNotices(renumbered, 'fr')).toEqual([
      'FAC-2026-0042 est devenu FAC-2026-0043 : un autre poste a émis ce numéro en premier',
    ]);
    expect(renumberingNotices(renumbered, 'en')).toEqual([
      'FAC-2026-0042 is now FAC-2026-0043: another desktop issued that number first',
    ]);
    expect(renumberingNotices([], 'en')).toEqual([]);
  });

  it('names up to the limit, and past it names the first ones and counts the rest', () => {
    const few = Array.from({ length: MAX_NAMED_RENUMBERINGS }, (_, i) => change(i));
    expect(renumberingNotices(few, 'en')).toHaveLength(MAX_NAMED_RENUMBERINGS);

    const many = Array.from({ length: 50 }, (_, i) => change(i));
    const notices = renumberingNotices(many, 'fr');
    expect(notices).toHaveLength(MAX_NAMED_RENUMBERINGS);
    expect(notices[0]).toContain('FAC-2026-0040 est devenu FAC-2026-0050');
    expect(notices.at(-1)).toBe(
      `${50 - MAX_NAMED_RENUMBERINGS + 1} autres documents ont reçu un nouveau numéro : un autre poste avait émis les leurs en premier`,
    );
  });
});

describe('held renumberings', () => {
  it('are given back once, and a damaged or foreign entry gives none', () => {
    const storage = new MemoryStorage();
    holdRenumberings([], storage);
    expect(storage.getItem(HELD_RENUMBERINGS_KEY)).toBeNull();

    holdRenumberings([change(1), change(2)], storage);
    expect(takeHeldRenumberings(storage)).toEqual([change(1), change(2)]);
    expect(takeHeldRenumberings(storage)).toEqual([]);

    const cases: [string, unknown[]][] = [
      ['{not json', []],
      ['{"from":"A","to":"B"}', []],
      ['[{"from":"A"},null,{"from":"A","to":"B"}]', [{ from: 'A', to: 'B' }]],
    ];
    for (const [text, expected] of cases) {
      storage.setItem(HELD_RENUMBERINGS_KEY, text);
      expect(takeHeldRenumberings(storage)).toEqual(expected);
      expect(storage.getItem(HELD_RENUMBERINGS_KEY)).toBeNull();
    }
  });
});
