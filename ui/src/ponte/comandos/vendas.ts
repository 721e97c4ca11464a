// Counter sales.
import {type Enviar, executar} from '../invocar';
import type {CamposItemVendaIn, CamposPagamentoIn, CamposVendaIn} from './gerado';
import {type Centavos, type Data, type DataHora, type Id} from './definicao';

export interface ItemVendaIn extends CamposItemVendaIn {
  /** On this line. */
  desconto: Centavos;
}

export interface PagamentoIn extends CamposPagamentoIn {
  /** Only for a prazo. */
  vencimento: Data | null;
}

export interface VendaIn extends CamposVendaIn {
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
  /** What the client handed over in cash; null when not told. */
  valor_dado: Centavos | null;
  /** What was handed over less the payment; 0 when nothing was told. */
  troco: Centavos;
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

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasVendas {
  venda_finalizar: Id;
  venda_cancelar: null;
  vendas_listar: VendaLinha[];
  venda_obter: Venda;
}

export const cmdVendas = {
  vendas: (inicio: Data, fim: Data) => executar('vendas_listar', {inicio, fim}),
  venda: (id: Id) => executar('venda_obter', {id}),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasVendas = (enviar: Enviar) => ({
  vendaFinalizar: (v: VendaIn) => enviar('venda_finalizar', {v}),
  vendaCancelar: (id: Id, motivo: string) => enviar('venda_cancelar', {id, motivo}),
});
