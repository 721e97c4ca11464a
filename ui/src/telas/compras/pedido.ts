// The purchase order's rules that need no core: totals, adding a product, what a receipt proposes.
import type {Compra, CompraIn, Id, ItemCatalogo, ItemCompra, StatusCompra} from '../../ponte';

export const ROTULO_STATUS: Record<StatusCompra, string> = {
  rascunho: 'Rascunho',
  enviado: 'Enviado',
  parcial: 'Recebido em parte',
  recebido: 'Recebido',
  cancelado: 'Cancelado',
};

export interface CabecalhoPedido {
  id: Id | null;
  /** 0: none chosen. */
  fornecedor_id: Id;
  previsao: string | null;
  frete: number;
  desconto: number;
  observacoes: string;
}

export type LinhaPedido = Pick<
  ItemCompra,
  'catalogo_id' | 'nome' | 'unidade' | 'qtd_pedida' | 'custo_unit' | 'qtd_recebida'
>;

export const CABECALHO_NOVO: CabecalhoPedido = {
  id: null,
  fornecedor_id: 0,
  previsao: null,
  frete: 0,
  desconto: 0,
  observacoes: '',
};

export function cabecalhoDe(c: Compra): CabecalhoPedido {
  return {
    id: c.id,
    fornecedor_id: c.fornecedor_id,
    previsao: c.previsao || null,
    frete: c.frete,
    desconto: c.desconto,
    observacoes: c.observacoes,
  };
}

export function linhasDe(c: Compra): LinhaPedido[] {
  return c.itens.map(({catalogo_id, nome, unidade, qtd_pedida, custo_unit, qtd_recebida}) => ({
    catalogo_id,
    nome,
    unidade,
    qtd_pedida,
    custo_unit,
    qtd_recebida,
  }));
}

/** New orders and those in draft or sent may still change. */
export function editavel(status: StatusCompra | null): boolean {
  return status === null || status === 'rascunho' || status === 'enviado';
}

export function subtotal(linhas: readonly LinhaPedido[]): number {
  return linhas.reduce((s, l) => s + l.qtd_pedida * l.custo_unit, 0);
}

/** Shown as computed, also when negative: the core refuses a discount above the value. */
export function totalPedido(linhas: readonly LinhaPedido[], frete: number, desconto: number) {
  return subtotal(linhas) + frete - desconto;
}

/** The product's line gets the quantity added, or a new line at its average cost. */
export function adicionarProduto(
  linhas: readonly LinhaPedido[],
  item: Pick<ItemCatalogo, 'id' | 'nome' | 'unidade' | 'custo_medio'>,
  qtd: number,
): LinhaPedido[] {
  if (linhas.some((l) => l.catalogo_id === item.id)) {
    return linhas.map((l) =>
      l.catalogo_id === item.id ? {...l, qtd_pedida: l.qtd_pedida + qtd} : l,
    );
  }
  return [
    ...linhas,
    {
      catalogo_id: item.id,
      nome: item.nome,
      unidade: item.unidade,
      qtd_pedida: qtd,
      custo_unit: item.custo_medio,
      qtd_recebida: 0,
    },
  ];
}

/** The suggestion's items not yet in the order, each with its suggested quantity. */
export function adicionarSugestao(
  linhas: readonly LinhaPedido[],
  sugestoes: readonly {catalogo_id: Id; sugerido: number}[],
  catalogo: readonly ItemCatalogo[],
): LinhaPedido[] {
  let novas = [...linhas];
  for (const s of sugestoes) {
    if (s.sugerido <= 0 || novas.some((l) => l.catalogo_id === s.catalogo_id)) continue;
    const item = catalogo.find((i) => i.id === s.catalogo_id);
    if (item) novas = adicionarProduto(novas, item, s.sugerido);
  }
  return novas;
}

export function argumentoSalvar(c: CabecalhoPedido, linhas: readonly LinhaPedido[]): CompraIn {
  return {
    id: c.id,
    fornecedor_id: c.fornecedor_id,
    previsao: c.previsao || null,
    frete: c.frete,
    desconto: c.desconto,
    observacoes: c.observacoes,
    itens: linhas.map((l) => ({
      catalogo_id: l.catalogo_id,
      qtd_pedida: l.qtd_pedida,
      custo_unit: l.custo_unit,
    })),
  };
}

export const pendente = (i: ItemCompra) => i.qtd_pedida - i.qtd_recebida;

export function pendentes(c: Compra): ItemCompra[] {
  return c.itens.filter((i) => i.qtd_recebida < i.qtd_pedida);
}

export function primeiroRecebimento(c: Compra): boolean {
  return !c.itens.some((i) => i.qtd_recebida > 0);
}

/** What the quantities arriving now are worth; the first receipt also carries freight and discount. */
export function valorAPagar(c: Compra, chegou: ReadonlyMap<Id, number>): number {
  let v = 0;
  for (const i of pendentes(c)) v += (chegou.get(i.id) ?? 0) * i.custo_unit;
  if (primeiroRecebimento(c)) v += c.frete - c.desconto;
  return Math.max(0, v);
}
