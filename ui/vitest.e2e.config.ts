import {defineConfig} from 'vitest/config';

// Browser tests: Debian's chromium driven against the bridge harness (see e2e/apoio/ambiente.ts).
export default defineConfig({
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    env: {TZ: 'America/Sao_Paulo'},
    testTimeout: 30_000,
    hookTimeout: 30_000,
    pool: 'forks',
    poolOptions: {forks: {maxForks: 3, minForks: 1}},
  },
});
