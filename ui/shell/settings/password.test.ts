import { describe, expect, it } from 'vitest';

import { hashPassword, PBKDF2_ITERATIONS, verifyPassword } from './password';

describe('password hashing', () => {
  it('stores the scheme, the iteration floor, a 16-byte salt and a 32-byte hash, and verifies', async () => {
    const stored = await hashPassword('s3cret-Atlas');
    const [scheme, iterations, salt = '', hash = ''] = stored.split('$');
    expect(scheme).toBe('pbkdf2-sha256');
    expect(Number(iterations)).toBe(PBKDF2_ITERATIONS);
    expect(PBKDF2_ITERATIONS).toBeGreaterThanOrEqual(600_000);
    expect(Buffer.from(salt, 'base64')).toHaveLength(16);
    expect(Buffer.from(hash, 'base64')).toHaveLength(32);
    expect(stored).not.toContain('s3cret-Atlas');

    expect(await verifyPassword('s3cret-Atlas', stored)).toBe(true);
    expect(await verifyPassword('s3cret-atlas', stored)).toBe(false);
  });

  it('salts every hash afresh', async () => {
    const [first, second] = await Promise.all([hashPassword('same', 1_000), hashPassword('same', 1_000)]);
    expect(first).not.toBe(second);
    expect(await verifyPassword('same', second)).toBe(true);
  });

  it('matches an independent PBKDF2-HMAC-SHA256 computation', async () => {
    const { pbkdf2Sync } = await import('node:crypto');
    const stored = await hashPassword('pässwörd', 2_000);
    const [, , salt = '', hash = ''] = stored.split('$');
    const expected = pbkdf2Sync('pässwörd', Buffer.from(salt, 'base64'), 2_000, 32, 'sha256');
    expect(hash).toBe(expected.toString('base64'));
  });

  it.each(['', 'plain text', 'bcrypt$10$x$y', 'pbkdf2-sha256$0$AAAA$AAAA', 'pbkdf2-sha256$1000$***$AAAA'])(
    'refuses the stored text %j',
    async (stored) => {
      expect(await verifyPassword('anything', stored)).toBe(false);
    },
  );
});
