// Pieces the finance lists and dialogs share.
import type {VNode} from 'preact';

import {dataBr, dinheiro} from '../../formatos';
import {somaValores} from './contas';
import {Tabela} from '../../componentes';

/** The situation tag of a receivable or payable. */
export function EtiquetaSituacao(p: {
  linha: {pago_em: string | null; forma_nome: string | null; vencida: boolean};
  pago: string;
  vencido: string;
}) {
  const {pago_em, forma_nome, vencida} = p.linha;
  if (pago_em) {
    return (
      <span class="etiqueta pos">
        {p.pago} {dataBr(pago_em)} · {forma_nome}
      </span>
    );
  }
  if (vencida) return <span class="etiqueta st-cancelado">{p.vencido}</span>;
  return <span class="etiqueta alerta">A vencer</span>;
}

const COLUNAS = ['Vencimento', '', '', 'Parcela', 'Valor', 'Situação', ''];

/**
 * A list of receivables or payables: "Vencimento", two columns of its own, "Parcela", "Valor",
 * "Situação" and the actions, with the "Total" footer; "Nada aqui." when empty.
 */
export function TabelaContas<T extends {id: number; valor: number}>(p: {
  rotulo: string;
  colunas: [string, string];
  linhas: T[] | undefined;
  carregando: boolean;
  linha: (l: T) => VNode;
}) {
  if (!p.linhas) return <div class="vazio">{p.carregando ? 'Carregando...' : ''}</div>;
  if (p.linhas.length === 0) return <div class="vazio">Nada aqui.</div>;
  const nomes = COLUNAS.map((c, i) => (i === 1 || i === 2 ? p.colunas[i - 1] : c));
  return (
    <Tabela class="tabela" aria-label={p.rotulo}>
      <thead>
        <tr>
          {nomes.map((n, i) => (
            <th key={i} class={n === 'Valor' ? 'direita' : undefined}>
              {n}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>{p.linhas.map(p.linha)}</tbody>
      <tfoot>
        <tr>
          <td colSpan={4}>
            <b>Total</b>
          </td>
          <td class="direita">
            <b>{dinheiro(somaValores(p.linhas))}</b>
          </td>
          <td colSpan={2} />
        </tr>
      </tfoot>
    </Tabela>
  );
}
