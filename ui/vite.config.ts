/// <reference types="vitest" />
import {defineConfig} from 'vite';

// The program's engine is Chromium 102: the bundle must not use anything newer.
export default defineConfig({
  esbuild: {jsx: 'automatic', jsxImportSource: 'preact'},
  base: '/',
  build: {
    target: 'chrome102',
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
    env: {TZ: 'America/Sao_Paulo'},
  },
});
