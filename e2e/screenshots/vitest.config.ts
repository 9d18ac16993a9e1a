import { fileURLToPath } from 'node:url';

import { defineConfig } from 'vitest/config';

// `make screenshots`: draws the screens into build/screenshots; not a test suite.
export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    include: ['e2e/screenshots/**/*.shots.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 300_000,
    hookTimeout: 90_000,
  },
});
