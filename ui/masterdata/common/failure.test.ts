import { describe, expect, it } from 'vitest';

import { saveFailureText } from './failure';

describe('wording a failed save', () => {
  it.each([
    ['a bare bridge text', 'UNIQUE constraint failed: clients.user_id', 'fallback'],
    ['an error with a message', new Error('Disk full'), 'Disk full'],
    ['an error with an empty message', new Error(''), 'fallback'],
    ['an object carrying a message', { message: 'Refused' }, 'Refused'],
    ['nothing', undefined, 'fallback'],
  ])('%s', (_what, failure, shown) => {
    expect(saveFailureText(failure, 'fallback')).toBe(shown);
  });
});
