// The page's rules against code that breaks each of them: ESLint must give exactly the errors
// listed, no more and no fewer. A rule that stopped seeing our hooks, or our imports, would let
// every page pass; this fails instead. Run by `npm run lint`.
import {fileURLToPath} from 'node:url';
import {ESLint} from 'eslint';

// The hook rules against the page code of casos/ganchos.tsx.
const GANCHOS = [
  '12:5 ganchos/rules-of-hooks React Hook "usarCarga" is called conditionally. React Hooks must be called in the exact same order in every component render.',
  "19:46 ganchos/exhaustive-deps React Hook usarCarga has a missing dependency: 'busca'. Either include it or remove the dependency array.",
  '24:15 ganchos/rules-of-hooks React Hook "useState" is called conditionally. React Hooks must be called in the exact same order in every component render.',
  '30:10 ganchos/rules-of-hooks React Hook "usarCarga" is called in function "recarregar" that is neither a React function component nor a custom React Hook function. React component names must start with an uppercase letter. React Hook names must start with the word "use".',
];

// The layers: where a file stands, what it imports, and the error it must give ('' for none).
const CAMADAS = [
  // A screen that reaches for the shell above it, from its folder and from deeper.
  [
    'src/telas/os/TelaOs.tsx',
    "import type {PropsTela} from '../principal/navegacao';",
    "1:30 camadas/so-para-baixo telas may not import '../principal/navegacao' (telas/principal, a layer above)",
  ],
  [
    'src/telas/os/detalhe/VistaDetalheOs.tsx',
    "export {PAGINAS} from '../../principal/paginas';",
    "1:23 camadas/so-para-baixo telas may not import '../../principal/paginas' (telas/principal, a layer above)",
  ],
  // The shell reads the screens' contract and shows the screens; a screen uses another's parts.
  ['src/telas/principal/paginas.ts', "import type {PropsTela} from '../tela';", ''],
  ['src/telas/principal/paginas.ts', "import {TelaOs} from '../os/TelaOs';", ''],
  ['src/telas/compras/DialogoPedido.tsx', "import {SaldoItem} from '../estoque/SaldoItem';", ''],
  // Below the screens, nothing knows them, the root or each other's upper floors.
  [
    'src/componentes/Modal.tsx',
    "import '../telas/pdv/pdv.css';",
    "1:8 camadas/so-para-baixo componentes may not import '../telas/pdv/pdv.css' (telas, a layer above)",
  ],
  [
    'src/ganchos/usarRaiz.ts',
    "export * from '../raiz';",
    "1:15 camadas/so-para-baixo ganchos may not import '../raiz' (raiz, a layer above)",
  ],
  [
    'src/ponte/invocar.ts',
    "import type {Ultimo} from '../ganchos/carga';",
    "1:27 camadas/so-para-baixo formatos, ponte, assets may not import '../ganchos/carga' (ganchos, a layer above)",
  ],
  // The root shows the shell, but is started by principal.tsx.
  ['src/raiz.tsx', "import {TelaPrincipal} from './telas/principal/TelaPrincipal';", ''],
  [
    'src/raiz.tsx',
    "import {Raiz} from './principal';",
    "1:20 camadas/so-para-baixo raiz may not import './principal' (principal, a layer above)",
  ],
  // A new folder must be given its layer; packages are not the page's.
  [
    'src/avisos/Aviso.tsx',
    "import {cmd} from '../ponte';",
    '1:19 camadas/so-para-baixo src/avisos/Aviso.tsx: its folder has no layer',
  ],
  ['src/ponte/invocar.ts', "import {h} from 'preact';", ''],
];

const raiz = fileURLToPath(new URL('..', import.meta.url));
// The cases are left out of the page's own lint run; here they are read on purpose.
const eslint = new ESLint({cwd: raiz, ignore: false});
const mensagens = (r) => r.messages.map((m) => `${m.line}:${m.column} ${m.ruleId} ${m.message}`);

const [ganchos] = await eslint.lintFiles(['regras/casos/ganchos.tsx']);
const obtido = mensagens(ganchos);
const esperado = [...GANCHOS];
for (const [onde, codigo, erro] of CAMADAS) {
  const [r] = await eslint.lintText(codigo, {filePath: onde});
  obtido.push(...mensagens(r).map((m) => `${onde} ${m}`));
  if (erro) esperado.push(`${onde} ${erro}`);
}

const faltam = esperado.filter((e) => !obtido.includes(e));
const sobram = obtido.filter((o) => !esperado.includes(o));
if (faltam.length || sobram.length) {
  for (const e of faltam) console.error(`regras: esperado e não dado: ${e}`);
  for (const o of sobram) console.error(`regras: dado e não esperado: ${o}`);
  process.exitCode = 1;
}
