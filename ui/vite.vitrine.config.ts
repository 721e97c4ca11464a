import {readFileSync} from 'node:fs';
import {fileURLToPath} from 'node:url';
import {defineConfig} from 'vite';

import {definicoes} from './vite.config';

// The test page runs under the very policy of the program's page.
const politica = /<meta\s+http-equiv="Content-Security-Policy"[^>]*>/.exec(
  readFileSync(fileURLToPath(new URL('./index.html', import.meta.url)), 'utf8'),
)![0];

// A test-only page with every building block, for the browser tests. It is built beside the
// program's build output and is never part of the page the program ships.
export default defineConfig({
  plugins: [
    {
      name: 'politica',
      transformIndexHtml: (html) =>
        html.replace('<!-- the content-security policy of ../index.html -->', politica),
    },
  ],
  esbuild: {jsx: 'automatic', jsxImportSource: 'preact'},
  define: definicoes,
  root: fileURLToPath(new URL('./vitrine', import.meta.url)),
  base: '/vitrine/',
  build: {
    target: 'chrome102',
    outDir: fileURLToPath(new URL('../build/ui-vitrine', import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
});
