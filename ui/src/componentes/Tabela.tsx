// A table of the screens whose columns share the width by what they hold (colunas.ts): measured as
// the browser lays them out, then fixed at the widths given. Measured again when its rows change,
// when its box changes width and when the fonts have loaded. On paper the browser's rule stays.
import type {ComponentChildren, JSX} from 'preact';
import {useCallback, useRef} from 'preact/hooks';

import {type ColunaMedida, repartirColunas} from './colunas';

/** The visible headings of the table's one heading row, or null for another kind of head. */
function cabecalhos(tabela: HTMLTableElement): HTMLTableCellElement[] | null {
  const linhas = tabela.tHead?.rows;
  if (!linhas || linhas.length !== 1) return null;
  const celulas = [...linhas[0].cells];
  if (celulas.some((c) => c.colSpan > 1)) return null;
  return celulas.filter((c) => c.getClientRects().length > 0);
}

/** What takes a name's room in a cell: a `Corte`, or a field as wide as its column. */
const NOME = '.corte, input:not([type=checkbox]):not([type=radio]), select, textarea';

/** What the body rows hold at each column position (among the row's cells). */
function conteudos(tabela: HTMLTableElement) {
  const nomes = new Set<number>();
  const duasLinhas = new Set<number>();
  const quebram = new Set<number>();
  for (const corpo of tabela.tBodies) {
    for (const linha of corpo.rows) {
      const celulas = [...linha.cells];
      if (celulas.some((c) => c.colSpan > 1)) continue;
      celulas.forEach((c, i) => {
        if (c.querySelector(NOME)) nomes.add(i);
        if (c.querySelector('.corte.duas-linhas')) duasLinhas.add(i);
        if (getComputedStyle(c).whiteSpace !== 'nowrap') quebram.add(i);
      });
    }
  }
  return {nomes, duasLinhas, quebram};
}

function larguras(cs: HTMLTableCellElement[]): number[] {
  return cs.map((c) => c.getBoundingClientRect().width);
}

/** Lays the table out again by the rule of colunas.ts; leaves the browser's rule where it fails. */
function ajustarColunas(tabela: HTMLTableElement): void {
  const s = tabela.style;
  const ths = cabecalhos(tabela);
  s.tableLayout = '';
  s.width = '';
  for (const th of tabela.tHead?.rows[0]?.cells ?? []) th.style.width = '';
  if (!ths?.length || tabela.closest('.doc')) return;
  const largura = tabela.getBoundingClientRect().width;
  if (largura <= 0) return;
  // The least widths: every column as narrow as its texts allow.
  s.width = '0px';
  const minimos = larguras(ths);
  // The whole texts: no `Corte` cuts, the table as wide as its texts.
  s.width = 'max-content';
  tabela.dataset.medindo = '';
  const naturais = larguras(ths);
  delete tabela.dataset.medindo;
  s.width = '';
  const {nomes, duasLinhas, quebram} = conteudos(tabela);
  const colunas: ColunaMedida[] = ths.map((th, i) => {
    const j = th.cellIndex;
    const cede = th.classList.contains('cede');
    const encolhe = naturais[i] > minimos[i] + 0.5;
    // A number column whose heading could take one line, or a field of its own width, is fixed.
    const tipo =
      encolhe && nomes.has(j) && !cede
        ? 'nome'
        : encolhe && (cede || nomes.has(j) || quebram.has(j))
          ? 'cede'
          : 'fixa';
    return {
      tipo,
      minimo: minimos[i],
      natural: naturais[i],
      duasLinhas: duasLinhas.has(j),
    };
  });
  // A hair under the width, so that rounding never makes the table wider than its box.
  const w = repartirColunas(colunas, largura - 0.5);
  if (!w) return;
  s.tableLayout = 'fixed';
  ths.forEach((th, i) => (th.style.width = `${w[i]}px`));
}

/** Keeps `ajustarColunas` applied to a table while it is on the page; answers how to stop. */
function vigiarColunas(tabela: HTMLTableElement): () => void {
  let larguraCaixa = -1;
  const ajustar = () => ajustarColunas(tabela);
  // Only the width of its box matters: its height follows the table itself.
  const tamanho = new ResizeObserver(() => {
    const w = tabela.parentElement?.clientWidth ?? 0;
    if (w === larguraCaixa) return;
    larguraCaixa = w;
    ajustar();
  });
  if (tabela.parentElement) tamanho.observe(tabela.parentElement);
  // Rows or texts that changed: the widths their texts need changed too.
  const linhas = new MutationObserver(ajustar);
  linhas.observe(tabela, {childList: true, subtree: true, characterData: true});
  document.fonts.addEventListener('loadingdone', ajustar);
  ajustar();
  return () => {
    tamanho.disconnect();
    linhas.disconnect();
    document.fonts.removeEventListener('loadingdone', ajustar);
  };
}

export type PropsTabela = JSX.HTMLAttributes<HTMLTableElement> & {children: ComponentChildren};

/** A `<table>` (class "tabela") whose names take the room its numbers do not need. */
export function Tabela({children, ...props}: PropsTabela) {
  const parar = useRef<(() => void) | null>(null);
  const ref = useCallback((tabela: HTMLTableElement | null) => {
    parar.current?.();
    parar.current = tabela ? vigiarColunas(tabela) : null;
  }, []);
  return (
    <table {...props} ref={ref}>
      {children}
    </table>
  );
}
