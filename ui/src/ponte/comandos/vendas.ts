// Counter sales.
import {executar} from '../invocar';
import {type Centavos, type Cmd, type Data, type Id, type Registro, declarar} from './definicao';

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

export type VendaLinha = Registro;
export type Venda = Registro;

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
