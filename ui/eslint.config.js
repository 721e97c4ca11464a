// The page's hook rules: hooks are called unconditionally, in the same order on every render, and
// each dependency list names what its callback reads. And its layers: a page file imports only
// from its own layer or those below it. Layout is prettier's job: no style rule here.
// `regras/conferir.js` proves the rules still fail where they should (a page that breaks each of
// them must give exactly its errors), so an upgrade that let everything pass is found at once.
import path from 'node:path';
import {fileURLToPath} from 'node:url';

import tsParser from '@typescript-eslint/parser';
import {analyze} from '@typescript-eslint/scope-manager';
import reactHooks from 'eslint-plugin-react-hooks';

// The plugin knows a hook by its name: `use` and a capital. Ours are named `usar…` (usarCarga,
// usarAcao, …), so the rules read the page through a parser that gives them the names the plugin
// knows: `usarX` reads as `useX`, and the rules check the calls of our hooks and the hooks called
// inside them. Only the tree's names change (its scopes are made again from it); messages that
// quote the source still say `usarX`.
//
// usarCarga(carregar, deps, regra) loads again whenever its list changes, as an effect runs again,
// so its list may name more than the loader reads (a reload count): the plugin allows that for a
// hook named as an effect, `additionalHooks`'s `useCargaEffect`. Its loader is async by design
// (an effect must not be, for the cleanup it returns), so the rules see it as a plain function.
const GANCHOS_EFEITO = ['usarCarga'];
const GANCHO = /^usar(?=[A-Z0-9])/;

const apresentado = (nome) =>
  GANCHOS_EFEITO.includes(nome)
    ? nome.replace(GANCHO, 'use') + 'Effect'
    : nome.replace(GANCHO, 'use');

function renomear(no, chaves) {
  if (no.type === 'Identifier' && GANCHO.test(no.name)) {
    if (GANCHOS_EFEITO.includes(no.name) && no.parent?.type === 'CallExpression') {
      const carregar = no.parent.callee === no ? no.parent.arguments[0] : undefined;
      if (carregar && 'async' in carregar) carregar.async = false;
    }
    no.name = apresentado(no.name);
  }
  for (const chave of chaves[no.type] ?? []) {
    for (const filho of [no[chave]].flat()) {
      if (filho && typeof filho.type === 'string') {
        filho.parent ??= no;
        renomear(filho, chaves);
      }
    }
  }
}

const leitorGanchos = {
  meta: {name: 'leitor-ganchos'},
  parseForESLint(codigo, opcoes) {
    const lido = tsParser.parseForESLint(codigo, opcoes);
    renomear(lido.ast, lido.visitorKeys);
    // The scopes as the parser makes them, from the renamed tree.
    const scopeManager = analyze(lido.ast, {
      globalReturn: opcoes?.ecmaFeatures?.globalReturn,
      jsxFragmentName: opcoes?.jsxFragmentName,
      jsxPragma: opcoes?.jsxPragma,
      lib: opcoes?.lib,
      sourceType: lido.ast.sourceType,
    });
    return {...lido, scopeManager};
  },
};

// The exhaustive-deps messages name the hook as the rule saw it; they are given its own name back.
const nomesOriginais = new Map(GANCHOS_EFEITO.map((n) => [apresentado(n), n]));
const comNomesOriginais = {
  preprocess: (texto) => [texto],
  postprocess: (mensagens) =>
    mensagens.flat().map((m) => ({
      ...m,
      message: m.message.replace(/\buse\w+Effect\b/g, (n) => nomesOriginais.get(n) ?? n),
    })),
  supportsAutofix: true,
};

// The page's layers from the bottom up. The shell (telas/principal) shows the screens, so it sits
// above them; what the shell and the screens agree on (telas/tela.ts) is a screen file like the
// others. The root chooses between the start-up screens and the shell; principal.tsx starts it.
// Files at src/ outside these (theme, styles) and imports that leave src/ are not checked.
const CAMADAS = [
  ['formatos', 'ponte', 'assets'],
  ['ganchos'],
  ['componentes'],
  ['telas'],
  ['telas/principal'],
  ['raiz'],
  ['principal'],
];
const PAGINA = fileURLToPath(new URL('src', import.meta.url));

/** The layer of a path under src/ (its extension dropped), -1 outside src/, null for no layer. */
function camada(caminho) {
  const partes = path.relative(PAGINA, caminho).split(path.sep);
  if (partes[0] === '..') return -1;
  const nome =
    partes.length === 1
      ? partes[0].replace(/\.[^.]*$/, '')
      : partes[0] === 'telas' && partes[1] === 'principal' && partes.length > 2
        ? 'telas/principal'
        : partes[0];
  const nivel = CAMADAS.findIndex((c) => c.includes(nome));
  return nivel >= 0 ? nivel : partes.length === 1 ? -1 : null;
}

const soParaBaixo = {
  meta: {type: 'problem', schema: []},
  create(context) {
    const arquivo = context.filename;
    const minha = camada(arquivo);
    const ver = (no) => {
      const fonte = no.source?.value;
      if (minha === -1 || typeof fonte !== 'string' || !fonte.startsWith('.')) return;
      const onde = path.relative(PAGINA, arquivo);
      if (minha === null) {
        context.report({node: no.source, message: `src/${onde}: its folder has no layer`});
        return;
      }
      const alvo = camada(path.resolve(path.dirname(arquivo), fonte));
      if (alvo !== null && alvo > minha) {
        context.report({
          node: no.source,
          message: `${CAMADAS[minha].join(', ')} may not import '${fonte}' (${CAMADAS[alvo].join(', ')}, a layer above)`,
        });
      }
    };
    return {ImportDeclaration: ver, ExportNamedDeclaration: ver, ExportAllDeclaration: ver};
  },
};

export default [
  {ignores: ['dist/**', 'node_modules/**', 'regras/casos/**']},
  {
    files: ['src/**/*.{ts,tsx}', 'e2e/**/*.ts', 'vitrine/**/*.{ts,tsx}', 'regras/casos/*.tsx'],
    languageOptions: {parser: leitorGanchos},
    linterOptions: {reportUnusedDisableDirectives: 'error'},
    plugins: {ganchos: reactHooks, camadas: {rules: {'so-para-baixo': soParaBaixo}}},
    processor: comNomesOriginais,
    rules: {
      'ganchos/rules-of-hooks': 'error',
      // usarCarga(carregar, deps, regra): the callback first, then its list.
      'ganchos/exhaustive-deps': [
        'error',
        {additionalHooks: `^(${GANCHOS_EFEITO.map(apresentado).join('|')})$`},
      ],
      'camadas/so-para-baixo': 'error',
    },
  },
];
