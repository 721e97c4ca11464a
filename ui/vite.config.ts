/// <reference types="vitest" />
import {readFileSync} from 'node:fs';
import {fileURLToPath} from 'node:url';
import {defineConfig} from 'vite';

// The page's version is the program's: ZANTU_VERSAO when the build is given one (make pacote
// ZANTU_VERSAO=1.0.1), else the project's own, in CMakeLists.txt's project(). The page reads it as
// `VERSAO` (src/ponte/registros.ts).
export function versaoDoPrograma(): string {
  const dada = process.env['ZANTU_VERSAO']?.trim();
  if (dada) return dada;
  const cmake = readFileSync(fileURLToPath(new URL('../CMakeLists.txt', import.meta.url)), 'utf8');
  const achada = /project\(\s*zantu_os\s+VERSION\s+([0-9.]+)/.exec(cmake);
  if (!achada)
    throw new Error('CMakeLists.txt não diz a versão do projeto em project(... VERSION ...)');
  return achada[1]!;
}

export const definicoes = {__ZANTU_VERSAO__: JSON.stringify(versaoDoPrograma())};

// The program's engine is Chromium 102: the bundle must not use anything newer.
export default defineConfig({
  esbuild: {jsx: 'automatic', jsxImportSource: 'preact'},
  define: definicoes,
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
