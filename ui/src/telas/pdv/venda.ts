// The counter sale's arithmetic, in integer centavos: cart lines, totals and payments with change.
import {dinheiro, ehDinheiro} from '../../formatos';
import type {Centavos, Data, Id, ItemCatalogo, PagamentoVenda, VendaIn} from '../../ponte';

export interface LinhaCarrinho {
  /** Identifies the line for edits and removal; never reused while the screen lives. */
  numero: number;
  /** Null: a loose item, outside the catalogue. */
  catalogo_id: Id | null;
  descricao: string;
  qtd: number;
  valor_unit: Centavos;
  desconto: Centavos;
  /** The item's available stock when it controls stock; null otherwise. */
  disponivel: number | null;
}

export interface LinhaPagamento {
  /** Null: on credit. */
  forma_pagamento_id: Id | null;
  valor: Centavos;
  a_prazo: boolean;
  vencimento: Data | null;
  /** In cash, what the client handed over (the change included); null otherwise. */
  valor_dado: Centavos | null;
  /** Shown in the list; not sent. */
  forma_nome: string;
}

/** The chosen payment method: an active method, or on credit. */
export type FormaEscolhida = {id: Id; nome: string} | 'prazo';

export const totalLinha = (l: LinhaCarrinho): Centavos => l.qtd * l.valor_unit - l.desconto;

export const somar = (valores: Centavos[]): Centavos => valores.reduce((a, v) => a + v, 0);

export interface Totais {
  subtotal: Centavos;
  total: Centavos;
  pago: Centavos;
  /** Negative once a discount raised after the payments left more paid than the total. */
  falta: Centavos;
}

export function totais(
  linhas: LinhaCarrinho[],
  descontoVenda: Centavos,
  pagamentos: LinhaPagamento[],
): Totais {
  const subtotal = somar(linhas.map(totalLinha));
  const total = Math.max(0, subtotal - descontoVenda);
  const pago = somar(pagamentos.map((p) => p.valor));
  return {subtotal, total, pago, falta: total - pago};
}

/** A catalogue item added once more: one more on its line, or a new line at the end. */
export function adicionarItem(
  linhas: LinhaCarrinho[],
  item: Pick<ItemCatalogo, 'id' | 'nome' | 'preco' | 'controla_estoque' | 'disponivel'>,
  numero: number,
): LinhaCarrinho[] {
  if (linhas.some((l) => l.catalogo_id === item.id)) {
    return linhas.map((l) => (l.catalogo_id === item.id ? {...l, qtd: l.qtd + 1} : l));
  }
  return [
    ...linhas,
    {
      numero,
      catalogo_id: item.id,
      descricao: item.nome,
      qtd: 1,
      valor_unit: item.preco,
      desconto: 0,
      disponivel: item.controla_estoque ? item.disponivel : null,
    },
  ];
}

export interface PedidoPagamento {
  forma: FormaEscolhida;
  /** What was typed (for cash, what was received). */
  valor: Centavos;
  falta: Centavos;
  /** 0: no client chosen. */
  clienteId: Id;
  vencimento: Data;
}

export type Lancamento =
  | {pagamento: LinhaPagamento; troco: Centavos}
  | {erro: string}
  /** Nothing to launch: no amount, or nothing missing. */
  | null;

export const ERRO_PRAZO_SEM_CLIENTE = 'Venda a prazo precisa de cliente.';
export const ERRO_TROCO_SO_DINHEIRO = 'Valor maior que o que falta. Troco só em dinheiro.';

/**
 * One payment launched against what is missing. It never exceeds what was missing; the excess of
 * cash is change, and any other method refuses an excess.
 */
export function lancarPagamento({
  forma,
  valor,
  falta,
  clienteId,
  vencimento,
}: PedidoPagamento): Lancamento {
  if (valor <= 0 || falta <= 0) return null;
  const lancado = Math.min(valor, falta);
  if (forma === 'prazo') {
    if (!clienteId) return {erro: ERRO_PRAZO_SEM_CLIENTE};
    return {
      pagamento: {
        forma_pagamento_id: null,
        valor: lancado,
        a_prazo: true,
        vencimento,
        valor_dado: null,
        forma_nome: 'A prazo',
      },
      troco: 0,
    };
  }
  const emDinheiro = ehDinheiro(forma.nome);
  if (valor > falta && !emDinheiro) return {erro: ERRO_TROCO_SO_DINHEIRO};
  return {
    pagamento: {
      forma_pagamento_id: forma.id,
      valor: lancado,
      a_prazo: false,
      vencimento: null,
      valor_dado: emDinheiro ? valor : null,
      forma_nome: forma.nome,
    },
    troco: emDinheiro ? Math.max(0, valor - falta) : 0,
  };
}

/** The record `venda_finalizar` reads: exactly its keys, in cart and launch order. */
export function vendaIn(
  clienteId: Id,
  desconto: Centavos,
  linhas: LinhaCarrinho[],
  pagamentos: LinhaPagamento[],
): VendaIn {
  return {
    cliente_id: clienteId || null,
    desconto,
    itens: linhas.map(({catalogo_id, descricao, qtd, valor_unit, desconto: d}) => ({
      catalogo_id,
      descricao,
      qtd,
      valor_unit,
      desconto: d,
    })),
    pagamentos: pagamentos.map(({forma_pagamento_id, valor, a_prazo, vencimento, valor_dado}) => ({
      forma_pagamento_id,
      valor,
      a_prazo,
      vencimento,
      valor_dado,
    })),
  };
}

/**
 * Where the finished sale's money went, after "Total: …. ": what was paid entered the day's cash,
 * what is on credit stays in the receivables.
 */
export function destinoVenda(pagamentos: readonly PagamentoVenda[]): string {
  const aPrazo = somar(pagamentos.filter((p) => !p.pago_em).map((p) => p.valor));
  const pago = somar(pagamentos.filter((p) => p.pago_em).map((p) => p.valor));
  if (aPrazo <= 0) return 'O estoque já foi baixado e o valor entrou no caixa do dia.';
  if (pago <= 0) {
    return 'O estoque já foi baixado e o valor a prazo ficou em Contas a receber.';
  }
  return (
    `O estoque já foi baixado, ${dinheiro(pago)} entrou no caixa do dia e o valor a prazo ` +
    `(${dinheiro(aPrazo)}) ficou em Contas a receber.`
  );
}

/** Enter on a name that several items hold: none is taken, the clerk picks from their list. */
export const textoVariosAchados = (achados: number, texto: string): string =>
  `${achados} itens encontrados com "${texto}". Escolha na lista.`;
