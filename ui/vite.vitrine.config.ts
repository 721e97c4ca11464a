import {fileURLToPath} from 'node:url';
import {defineConfig} from 'vite';

// A test-only page with every building block, for the browser tests. It is built beside the
// program's build output and is never part of the page the program ships.
export default defineConfig({
  esbuild: {jsx: 'automatic', jsxImportSource: 'preact'},
  root: fileURLToPath(new URL('./vitrine', import.meta.url)),
  base: '/vitrine/',
  build: {
    target: 'chrome102',
    outDir: fileURLToPath(new URL('../build/ui-vitrine', import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
});
