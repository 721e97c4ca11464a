// The hook rules against page code that breaks each of them (casos/ganchos.tsx): ESLint must give
// exactly these errors, no more and no fewer. A rule that stopped seeing our hooks would let every
// page pass; this fails instead. Run by `npm run lint`.
import {fileURLToPath} from 'node:url';
import {ESLint} from 'eslint';

const ESPERADO = [
  '12:5 ganchos/rules-of-hooks React Hook "usarCarga" is called conditionally. React Hooks must be called in the exact same order in every component render.',
  "19:46 ganchos/exhaustive-deps React Hook usarCarga has a missing dependency: 'busca'. Either include it or remove the dependency array.",
  '24:15 ganchos/rules-of-hooks React Hook "useState" is called conditionally. React Hooks must be called in the exact same order in every component render.',
  '30:10 ganchos/rules-of-hooks React Hook "usarCarga" is called in function "recarregar" that is neither a React function component nor a custom React Hook function. React component names must start with an uppercase letter. React Hook names must start with the word "use".',
];

const raiz = fileURLToPath(new URL('..', import.meta.url));
// The cases are left out of the page's own lint run; here they are read on purpose.
const eslint = new ESLint({cwd: raiz, ignore: false});
const [resultado] = await eslint.lintFiles(['regras/casos/ganchos.tsx']);
const obtido = resultado.messages.map((m) => `${m.line}:${m.column} ${m.ruleId} ${m.message}`);

const faltam = ESPERADO.filter((e) => !obtido.includes(e));
const sobram = obtido.filter((o) => !ESPERADO.includes(o));
if (faltam.length || sobram.length) {
  for (const e of faltam) console.error(`regras: esperado e não dado: ${e}`);
  for (const o of sobram) console.error(`regras: dado e não esperado: ${o}`);
  process.exitCode = 1;
}
