import { fileURLToPath } from 'node:url';

import { defineConfig } from 'vitest/config';

// The journeys drive the real executable; they run apart from the unit suite (`npm test`), one file
// at a time so that two apps never compete for the display and the machine's two cores.
export default defineConfig({
  root: fileURLToPath(new URL('..', import.meta.url)),
  test: {
    include: ['e2e/**/*.e2e.ts'],
    reporters: ['default', './e2e/support/failureSummary.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 90_000,
    hookTimeout: 90_000,
    teardownTimeout: 30_000,
  },
});
