// Payment methods, the cash register day, payables and receivables.
import {type Enviar, executar} from '../invocar';
import type {CamposContaPagarIn, CamposFiltro, CamposForma} from './gerado';
import {type Centavos, type Data, type Id} from './definicao';

export interface Forma extends CamposForma {
  /** Percent of the value: 3.5 means 3.5 %. */
  taxa_pct: number;
}

/** The period filter of the payables and receivables lists. */
export interface FiltroPeriodo extends CamposFiltro {
  situacao: 'abertas' | 'pagas' | 'todas';
  /** Empty: no end. */
  fim: Data | '';
}

export interface ContaPagarIn extends CamposContaPagarIn {
  /** Centavos of the whole bill. */
  valor: Centavos;
}

export type TipoMovimentoCaixa = 'suprimento' | 'sangria';

export type TipoLinhaCaixa = 'recebimento' | 'pagamento' | TipoMovimentoCaixa;

/** One line of the cash day: a receipt, a paid bill, a supply or a withdrawal. */
export interface LinhaCaixa {
  /** HH:MM, or empty when the line has no time of the day. */
  hora: string;
  descricao: string;
  forma_nome: string;
  valor: Centavos;
  tipo: TipoLinhaCaixa;
  /** The supply's or withdrawal's id; null for receipts and payments. */
  caixa_id: Id | null;
  taxa: Centavos;
}

export interface TotalForma {
  forma_nome: string;
  entradas: Centavos;
  taxas: Centavos;
  saidas: Centavos;
}

export interface CaixaDia {
  data: Data;
  movimentos: LinhaCaixa[];
  por_forma: TotalForma[];
  total_entradas: Centavos;
  total_taxas: Centavos;
  total_saidas: Centavos;
  suprimentos: Centavos;
  sangrias: Centavos;
  dinheiro_em_caixa: Centavos;
}

export interface ContaPagarLinha {
  id: Id;
  descricao: string;
  categoria: string;
  fornecedor_nome: string | null;
  compra_id: Id | null;
  valor: Centavos;
  /** Instalment label, "2/3". */
  parcela: string;
  vencimento: Data;
  pago_em: Data | null;
  forma_nome: string | null;
  observacao: string;
  vencida: boolean;
}

export interface ContaReceberLinha {
  id: Id;
  /** "OS nº 000123" or "Venda nº 12". */
  origem: string;
  os_id: Id | null;
  venda_id: Id | null;
  cliente_nome: string | null;
  cliente_telefone: string | null;
  /** "PJ": a company, greeted by its whole name. */
  cliente_tipo: string | null;
  parcela: string;
  valor: Centavos;
  vencimento: Data;
  pago_em: Data | null;
  forma_nome: string | null;
  vencida: boolean;
}

/** An active payment method, as the payment lists offer it. */
export interface FormaAtiva {
  id: Id;
  nome: string;
  taxa_pct: number;
}

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasFinanceiro {
  formas_todas: Forma[];
  formas_pagamento_listar: FormaAtiva[];
  forma_salvar: Id;
  caixa_dia: CaixaDia;
  caixa_movimento: null;
  caixa_movimento_excluir: null;
  pagar_listar: ContaPagarLinha[];
  pagar_criar: null;
  pagar_baixar: null;
  pagar_estornar: null;
  pagar_excluir: null;
  receber_listar: ContaReceberLinha[];
  receber_baixar: null;
}

export const cmdFinanceiro = {
  formasTodas: () => executar('formas_todas'),
  formasPagamento: () => executar('formas_pagamento_listar'),
  caixaDia: (data: Data) => executar('caixa_dia', {data}),
  pagar: (f: FiltroPeriodo) => executar('pagar_listar', {f}),
  receber: (f: FiltroPeriodo) => executar('receber_listar', {f}),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasFinanceiro = (enviar: Enviar) => ({
  formaSalvar: (f: Forma) => enviar('forma_salvar', {f}),
  caixaMovimento: (data: Data, tipo: TipoMovimentoCaixa, valor: Centavos, descricao: string) =>
    enviar('caixa_movimento', {data, tipo, valor, descricao}),
  caixaMovimentoExcluir: (id: Id) => enviar('caixa_movimento_excluir', {id}),
  pagarCriar: (x: ContaPagarIn) => enviar('pagar_criar', {x}),
  pagarBaixar: (id: Id, formaId: Id, data: Data) => enviar('pagar_baixar', {id, formaId, data}),
  pagarEstornar: (id: Id) => enviar('pagar_estornar', {id}),
  pagarExcluir: (id: Id) => enviar('pagar_excluir', {id}),
  receberBaixar: (id: Id, formaId: Id, data: Data) => enviar('receber_baixar', {id, formaId, data}),
});
