// Counter sales.
import {executar} from '../invocar';
import {type Centavos, type Cmd, type Data, type DataHora, type Id, declarar} from './definicao';

export interface ItemVendaIn {
  catalogo_id: Id | null;
  descricao: string;
  qtd: number;
  valor_unit: Centavos;
  /** On this line. */
  desconto: Centavos;
}

export interface PagamentoIn {
  forma_pagamento_id: Id | null;
  valor: Centavos;
  a_prazo: boolean;
  /** Only for a prazo. */
  vencimento: Data | null;
}

export interface VendaIn {
  cliente_id: Id | null;
  itens: ItemVendaIn[];
  /** On the whole sale. */
  desconto: Centavos;
  pagamentos: PagamentoIn[];
}

export type SituacaoVenda = 'finalizada' | 'cancelada';

/** A row of the sales list. */
export interface VendaLinha {
  id: Id;
  numero: number;
  cliente_nome: string | null;
  usuario_nome: string | null;
  total: Centavos;
  status: SituacaoVenda;
  /** The methods of its receipts joined by ", "; empty without receipts. */
  formas: string | null;
  criado_em: DataHora;
}

export interface ItemVenda {
  id: Id;
  catalogo_id: Id | null;
  descricao: string;
  qtd: number;
  valor_unit: Centavos;
  desconto: Centavos;
  total: Centavos;
}

export interface PagamentoVenda {
  forma_nome: string | null;
  valor: Centavos;
  vencimento: Data | null;
  /** Null: on credit, not paid yet. */
  pago_em: Data | null;
}

export interface Venda {
  id: Id;
  numero: number;
  cliente_id: Id | null;
  cliente_nome: string | null;
  cliente_cpf_cnpj: string | null;
  usuario_nome: string | null;
  subtotal: Centavos;
  desconto: Centavos;
  total: Centavos;
  status: SituacaoVenda;
  motivo_cancel: string | null;
  cancelado_em: DataHora | null;
  criado_em: DataHora;
  itens: ItemVenda[];
  pagamentos: PagamentoVenda[];
}

export interface ComandosVendas {
  venda_finalizar: Cmd<{v: VendaIn}, Id>;
  venda_cancelar: Cmd<{id: Id; motivo: string}, null>;
  vendas_listar: Cmd<{inicio: Data; fim: Data}, VendaLinha[]>;
  venda_obter: Cmd<{id: Id}, Venda>;
}

export const chavesVendas = declarar<ComandosVendas>()({
  venda_finalizar: ['v'],
  venda_cancelar: ['id', 'motivo'],
  vendas_listar: ['inicio', 'fim'],
  venda_obter: ['id'],
});

export const cmdVendas = {
  vendaFinalizar: (v: VendaIn) => executar('venda_finalizar', {v}),
  vendaCancelar: (id: Id, motivo: string) => executar('venda_cancelar', {id, motivo}),
  vendas: (inicio: Data, fim: Data) => executar('vendas_listar', {inicio, fim}),
  venda: (id: Id) => executar('venda_obter', {id}),
};
