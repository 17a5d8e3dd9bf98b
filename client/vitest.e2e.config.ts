import { defineConfig } from 'vitest/config';

// Tests de bout en bout : vrai Chromium, page construite dans dist/.
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});
