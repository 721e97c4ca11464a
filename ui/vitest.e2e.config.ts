import {defineConfig} from 'vitest/config';

import {definicoes} from './vite.config';

// Browser tests: Debian's chromium driven against the bridge harness (see e2e/apoio/ambiente.ts).
// The limits leave room for a loaded machine (two cores beside a build take several times as long
// as an idle one); a test that hangs still ends.
export default defineConfig({
  // What the browser tests import from the page reads its version as the page does.
  define: definicoes,
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    env: {TZ: 'America/Sao_Paulo'},
    testTimeout: 300_000,
    hookTimeout: 90_000,
    // A poll waits for the page to settle; on a loaded machine a camera's first frame or a reload
    // can take more than the default second.
    expect: {poll: {timeout: 15_000}},
    pool: 'forks',
    poolOptions: {forks: {maxForks: 3, minForks: 1}},
  },
});
