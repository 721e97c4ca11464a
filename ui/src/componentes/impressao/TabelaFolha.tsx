// A table of an A4 document whose last rows go with what closes it. Where the sheets break, the
// engines keep a row whole and repeat the header above the rows of the next sheet, but the one
// inside the program keeps no rows together with what follows them: a long table could leave its
// total, the signatures or the footer alone on a last sheet. So the document is measured as laid
// out for paper, its sheets are counted as the engine breaks them, and where that would happen the
// last rows start the next sheet in a table of their own, under the same header.
import type {ComponentChildren} from 'preact';
import {useLayoutEffect, useRef, useState} from 'preact/hooks';

import {medidasImpressao} from '../../ponte/comandos/gerado';
import {escalaA4, impresso} from './DocumentoImpresso';

const {a4_altura_mm, a4_margem_mm} = medidasImpressao;

/** The height of a sheet's content, as the engines break it (px). */
const ALTURA_FOLHA = ((a4_altura_mm - 2 * a4_margem_mm) * 96) / 25.4;

/** How many of the last rows go to the next sheet with what closes the table. */
export const LINHAS_COM_FECHO = 3;

/** What closes the table keeps at least this much room to spare on the sheet of its last row (px):
 * the program's engine may lay the sheet out a little longer than it was measured here. */
const FOLGA = 8;

/** A document laid out in one run, as on paper: its heights in px from its top. */
export interface MedidaFolha {
  /** The table's body rows (not its total), each from its top to its bottom. */
  linhas: {topo: number; base: number}[];
  /** The header repeated above the rows of each next sheet. */
  cabecalho: number;
  /** The document's end: what closes the table (the total, the totals and signatures, the
   * footer) ends there. */
  fim: number;
}

/**
 * Whether, printed on sheets of `altura` px, the table's last rows must start a sheet so that
 * LINHAS_COM_FECHO of them go with what follows them: the rows are placed one by one, a row that
 * does not fit starting the next sheet under the repeated header, and what follows the last row is
 * kept whole; it must move where it would stand on a sheet with fewer of the rows. A document that
 * fits one sheet, or that is drawn smaller to fit it (`escalaA4`), never does.
 */
export function levarUltimas(m: MedidaFolha, altura: number = ALTURA_FOLHA): boolean {
  if (m.fim <= altura || escalaA4(m.fim) !== 1 || m.linhas.length <= LINHAS_COM_FECHO) {
    return false;
  }
  let limite = altura;
  let desvio = 0;
  let folha = 0;
  const folhas = m.linhas.map((l) => {
    if (l.base + desvio > limite + 0.5) {
      desvio += limite - (l.topo + desvio) + m.cabecalho;
      limite += altura;
      folha++;
    }
    return folha;
  });
  const doFecho = m.fim + desvio > limite - FOLGA ? folha + 1 : folha;
  return doFecho > 0 && folhas.filter((f) => f === doFecho).length < LINHAS_COM_FECHO;
}

export interface PropsTabelaFolha {
  /** The tables' class and name. */
  classe?: string;
  rotulo?: string;
  /** The header row, repeated above the last rows where they start a sheet. */
  cabecalho?: ComponentChildren;
  /** The body rows (`<tr>`, each with its key). */
  linhas: ComponentChildren[];
  /** The rows after them that close the table (a total). */
  fecho?: ComponentChildren;
  /** What follows the table and goes with its last rows (the totals, the signatures). */
  depois?: ComponentChildren;
}

const linhasDe = (t: HTMLTableElement | null | undefined, n: number) =>
  [...(t?.tBodies[0]?.rows ?? [])].slice(0, n);

export function TabelaFolha({classe, rotulo, cabecalho, linhas, fecho, depois}: PropsTabelaFolha) {
  const raiz = useRef<HTMLDivElement>(null);
  // The first of the rows that start a sheet of their own, or null for one table.
  const [corte, setCorte] = useState<number | null>(null);
  const n = linhas.length;
  const antes = corte === null ? n : corte;

  useLayoutEffect(() => {
    const div = raiz.current;
    const doc = div?.closest<HTMLElement>('.doc-a4');
    if (!div || !doc) return undefined;
    const medir = () => {
      if (impresso()) return;
      const [primeira, segunda] = div.querySelectorAll<HTMLTableElement>(':scope table');
      const topo = doc.getBoundingClientRect().top;
      // Measured as one table: the rows of the second one, and all after them, as if its header
      // were not there.
      const extra = segunda?.tHead?.getBoundingClientRect().height ?? 0;
      const faixa = (l: HTMLTableRowElement, menos: number) => {
        const r = l.getBoundingClientRect();
        return {topo: r.top - topo - menos, base: r.bottom - topo - menos};
      };
      const medida: MedidaFolha = {
        linhas: [
          ...linhasDe(primeira, antes).map((l) => faixa(l, 0)),
          ...linhasDe(segunda, n - antes).map((l) => faixa(l, extra)),
        ],
        cabecalho: primeira?.tHead?.getBoundingClientRect().height ?? 0,
        fim: doc.getBoundingClientRect().height - extra,
      };
      if (medida.linhas.length !== n) return;
      const novo = levarUltimas(medida) ? n - LINHAS_COM_FECHO : null;
      setCorte((c) => (c === novo ? c : novo));
    };
    medir();
    // A logo that loads, or texts that change, move the rows.
    const observador = new ResizeObserver(medir);
    observador.observe(doc);
    return () => observador.disconnect();
  });

  const tabela = (desde: number, ate: number, comFecho: boolean) => (
    <table class={classe} aria-label={rotulo}>
      {cabecalho && <thead>{cabecalho}</thead>}
      <tbody>
        {linhas.slice(desde, ate)}
        {comFecho && fecho}
      </tbody>
    </table>
  );
  return (
    <div ref={raiz}>
      {tabela(0, antes, corte === null)}
      {corte === null ? (
        depois
      ) : (
        <div class="fim-doc folha-seguinte">
          {tabela(corte, n, true)}
          {depois}
        </div>
      )}
    </div>
  );
}
