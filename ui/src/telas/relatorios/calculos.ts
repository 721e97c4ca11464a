// The few figures the reports add to the commands' answers.
import type {ItemCatalogo, LinhaComissao, RelFaturamento} from '../../ponte';

/** Sold value over sold count, to the nearest centavo with halves up; 0 without sales. */
export function ticketMedio(r: RelFaturamento): number {
  const qtd = r.qtd_os + r.qtd_vendas;
  if (qtd === 0) return 0;
  return Math.floor(((r.vendido_os + r.vendido_vendas) * 2 + qtd) / (2 * qtd));
}

/** The stock-controlled products and their value at cost and at sale price; no negative balance. */
export function valorEstoque(itens: readonly ItemCatalogo[]) {
  const produtos = itens.filter((i) => i.controla_estoque);
  let custo = 0;
  let venda = 0;
  for (const p of produtos) {
    const saldo = Math.max(0, p.fisico);
    custo += saldo * p.custo_medio;
    venda += saldo * p.preco;
  }
  return {produtos, custo, venda};
}

/** The commission rule as a short text: "10.5%" or "fixo". */
export function regraComissao(l: Pick<LinhaComissao, 'comissao_tipo' | 'comissao_pct'>): string {
  return l.comissao_tipo === 'fixo' ? 'fixo' : `${l.comissao_pct}%`;
}

export function somar<T>(linhas: readonly T[], valor: (l: T) => number): number {
  return linhas.reduce((s, l) => s + valor(l), 0);
}
