import { describe, expect, it } from 'vitest';

import { saveFailureText } from './saveFailure';

describe('wording a failed save', () => {
  it.each([
    ['a bare bridge text', 'UNIQUE constraint failed: clients.user_id', 'Échec.'],
    ['an error with a message', new Error('Disque plein'), 'Disque plein'],
    ['an error with an empty message', new Error(''), 'Échec.'],
    ['an object carrying a message', { message: 'Refusé' }, 'Refusé'],
    ['nothing', undefined, 'Échec.'],
  ])('with the sentence alone: %s', (_what, failure, shown) => {
    expect(saveFailureText(failure, 'Échec.')).toBe(shown);
  });

  it.each([
    ['a bare bridge text', 'FOREIGN KEY constraint failed', 'Échec. (FOREIGN KEY constraint failed)'],
    ['an error', new Error('disk I/O error'), 'Échec. (disk I/O error)'],
    ['an empty text', '', 'Échec.'],
    ['blanks', '  ', 'Échec.'],
    ['nothing', undefined, 'Échec.'],
  ])('with the cause after the sentence: %s', (_what, failure, shown) => {
    expect(saveFailureText(failure, 'Échec.', 'sentenceAndCause')).toBe(shown);
  });
});
