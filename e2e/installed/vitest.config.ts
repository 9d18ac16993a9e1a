import { fileURLToPath } from 'node:url';

import { defineConfig } from 'vitest/config';

// The installed application's first start, run by scripts/test-packages once the packages are installed
// into a throw-away root; not part of the journeys.
export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    include: ['e2e/installed/**/*.installed.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
  },
});
