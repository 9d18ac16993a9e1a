import { defineConfig } from 'vitest/config';

export default defineConfig({
  test: {
    include: ['ui/**/*.test.{ts,tsx}'],
    environment: 'node',
    // Each file that talks to the bridge harness spawns its own process and database; running files one
    // at a time keeps those processes off each other's two cores.
    fileParallelism: false,
    testTimeout: 15_000,
    hookTimeout: 15_000,
  },
});
