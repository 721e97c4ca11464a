// The page's hook rules: hooks are called unconditionally, in the same order on every render, and
// each dependency list names what its callback reads. Layout is prettier's job: no style rule here.
import tsParser from '@typescript-eslint/parser';
import reactHooks from 'eslint-plugin-react-hooks';

// rules-of-hooks knows a hook by its name starting with `use`; ours start with `usar`
// (usarCarga, usarAcao, …). The rule is given a view of the tree where an identifier `usarX` reads
// as `useX`, so it checks the calls of our hooks and the hooks called inside them. Its messages
// quote the source, so they still say `usarX`.
const vistas = new WeakMap();
const originais = new WeakMap();

function vista(valor) {
  if (typeof valor !== 'object' || valor === null) return valor;
  let v = vistas.get(valor);
  if (!v) {
    v = new Proxy(valor, {
      get(alvo, chave) {
        const dado = Reflect.get(alvo, chave);
        if (chave === 'name' && alvo.type === 'Identifier' && typeof dado === 'string') {
          return dado.replace(/^usar(?=[A-Z0-9])/, 'use');
        }
        return vista(dado);
      },
    });
    vistas.set(valor, v);
    originais.set(v, valor);
  }
  return v;
}

const original = (no) => originais.get(no) ?? no;
const ehNo = (a) => typeof a === 'object' && a !== null && typeof a.type === 'string';

function comGanchosUsar(regra) {
  return {
    ...regra,
    create(context) {
      const codigo = context.sourceCode;
      const fonte = Object.create(codigo, {
        getScope: {value: (no) => codigo.getScope(original(no))},
      });
      const ctx = Object.create(context, {
        sourceCode: {value: fonte},
        getSourceCode: {value: () => fonte},
        report: {value: (d) => context.report({...d, node: original(d.node)})},
      });
      const visitantes = regra.create(ctx);
      return Object.fromEntries(
        Object.entries(visitantes).map(([evento, f]) => [
          evento,
          (...args) => f(...args.map((a) => (ehNo(a) ? vista(a) : a))),
        ]),
      );
    },
  };
}

// exhaustive-deps lets an effect (a hook whose name ends in `Effect`) list more than its callback
// reads: a value that should make it run again. usarCarga is such a hook (it loads again when its
// list changes), so the rule sees its calls as `usarCargaEffect`; the messages say `usarCarga`.
// Its callback is the loader, async by design: the rule's "effect callbacks are synchronous" is
// meant for useEffect and is left out there.
const GANCHOS_EFEITO = ['usarCarga'];

function comGanchosEfeito(regra) {
  return {
    ...regra,
    create(context) {
      let emGancho = false;
      const ctx = Object.create(context, {
        report: {
          value: (d) => {
            if (emGancho && d.message?.startsWith('Effect callbacks are synchronous')) return;
            context.report({...d, message: d.message?.replace(/\b(usar\w+)Effect\b/g, '$1')});
          },
        },
      });
      const {CallExpression: chamada, ...resto} = regra.create(ctx);
      return {
        ...resto,
        CallExpression(no) {
          const c = no.callee;
          emGancho = c.type === 'Identifier' && GANCHOS_EFEITO.includes(c.name);
          try {
            chamada(emGancho ? {...no, callee: {...c, name: `${c.name}Effect`}} : no);
          } finally {
            emGancho = false;
          }
        },
      };
    },
  };
}

const ganchos = {
  rules: {
    'rules-of-hooks': comGanchosUsar(reactHooks.rules['rules-of-hooks']),
    'exhaustive-deps': comGanchosEfeito(reactHooks.rules['exhaustive-deps']),
  },
};

export default [
  {ignores: ['dist/**', 'node_modules/**']},
  {
    files: ['src/**/*.{ts,tsx}', 'e2e/**/*.ts', 'vitrine/**/*.{ts,tsx}'],
    languageOptions: {parser: tsParser},
    linterOptions: {reportUnusedDisableDirectives: 'error'},
    plugins: {ganchos},
    rules: {
      'ganchos/rules-of-hooks': 'error',
      // usarCarga(carregar, deps, regra): the callback first, then its list.
      'ganchos/exhaustive-deps': [
        'error',
        {additionalHooks: `^(${GANCHOS_EFEITO.join('|')})Effect$`},
      ],
    },
  },
];
