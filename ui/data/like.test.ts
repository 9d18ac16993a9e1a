import { describe, expect, it } from 'vitest';

import { containsPattern, foldForSearch } from './like';

describe('search folding', () => {
  // The same cases as the database's search_fold(): the lists filtered in memory and those searched in
  // the database must agree.
  it.each([
    ['Électricité', 'electricite'],
    ['ÉLECTRICITÉ', 'electricite'],
    ['Œuvre CŒUR Straße Øre Łódź Ærø', 'oeuvre coeur strasse ore lodz aero'],
    ['ÀÂÄÇÈÊËÎÏÔÖÙÛÜŸ àâäçèêëîïôöùûüÿ', 'aaaceeeiioouuuy aaaceeeiioouuuy'],
    ['SKU-42_%\\', 'sku-42_%\\'],
    ['× ÷ € الدار البيضاء', '× ÷ € الدار البيضاء'],
  ])('%s → %s', (text, folded) => {
    expect(foldForSearch(text)).toBe(folded);
  });

  it('takes wildcards and the escape character literally in a pattern', () => {
    expect(containsPattern('5%_a\\b')).toBe('%5\\%\\_a\\\\b%');
  });
});
