import { fileURLToPath } from 'node:url';

import { defineConfig } from 'vitest/config';

// `make bench`: the screen benchmarks in the real window; they print figures and never fail on them.
export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    include: ['bench/screens/**/*.screen.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 600_000,
    hookTimeout: 90_000,
  },
});
