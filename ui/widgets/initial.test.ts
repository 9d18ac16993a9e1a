import { describe, expect, it } from 'vitest';

import { initialOf } from './initial';

describe('the letter standing in for a picture', () => {
  it.each([
    ['a name', 'atlas Négoce', 'A'],
    ['a name after spaces', '  école', 'É'],
    ['only spaces', '   ', '?'],
    ['an empty name', '', '?'],
    ['no name at all', null, '?'],
    ['an unknown name', undefined, '?'],
  ])('%s', (_what, name, expected) => {
    expect(initialOf(name, '?')).toBe(expected);
  });
});
