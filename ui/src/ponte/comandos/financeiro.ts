// Payment methods, the cash register day, payables and receivables.
import {executar} from '../invocar';
import {type Centavos, type Cmd, type Data, type Id, type SemArgs, declarar} from './definicao';

export interface Forma {
  id: Id | null;
  nome: string;
  /** Percent of the value: 3.5 means 3.5 %. */
  taxa_pct: number;
  ativo: boolean;
}

/** The period filter of the payables and receivables lists. */
export interface FiltroPeriodo {
  situacao: 'abertas' | 'pagas' | 'todas';
  inicio: Data;
  /** Empty: no end. */
  fim: Data | '';
}

export interface ContaPagarIn {
  descricao: string;
  categoria: string;
  fornecedor_id: Id | null;
  /** Centavos of the whole bill. */
  valor: Centavos;
  parcelas: number;
  primeiro_vencimento: Data;
  observacao: string;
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

export interface ComandosFinanceiro {
  formas_todas: Cmd<SemArgs, Forma[]>;
  formas_pagamento_listar: Cmd<SemArgs, FormaAtiva[]>;
  forma_salvar: Cmd<{f: Forma}, Id>;
  caixa_dia: Cmd<{data: Data}, CaixaDia>;
  caixa_movimento: Cmd<
    {data: Data; tipo: TipoMovimentoCaixa; valor: Centavos; descricao: string},
    null
  >;
  caixa_movimento_excluir: Cmd<{id: Id}, null>;
  pagar_listar: Cmd<{f: FiltroPeriodo}, ContaPagarLinha[]>;
  pagar_criar: Cmd<{x: ContaPagarIn}, null>;
  pagar_baixar: Cmd<{id: Id; formaId: Id; data: Data}, null>;
  pagar_estornar: Cmd<{id: Id}, null>;
  pagar_excluir: Cmd<{id: Id}, null>;
  receber_listar: Cmd<{f: FiltroPeriodo}, ContaReceberLinha[]>;
  receber_baixar: Cmd<{id: Id; formaId: Id; data: Data}, null>;
}

export const chavesFinanceiro = declarar<ComandosFinanceiro>()({
  formas_todas: [],
  formas_pagamento_listar: [],
  forma_salvar: ['f'],
  caixa_dia: ['data'],
  caixa_movimento: ['data', 'tipo', 'valor', 'descricao'],
  caixa_movimento_excluir: ['id'],
  pagar_listar: ['f'],
  pagar_criar: ['x'],
  pagar_baixar: ['id', 'formaId', 'data'],
  pagar_estornar: ['id'],
  pagar_excluir: ['id'],
  receber_listar: ['f'],
  receber_baixar: ['id', 'formaId', 'data'],
});

export const cmdFinanceiro = {
  formasTodas: () => executar('formas_todas'),
  formasPagamento: () => executar('formas_pagamento_listar'),
  formaSalvar: (f: Forma) => executar('forma_salvar', {f}),
  caixaDia: (data: Data) => executar('caixa_dia', {data}),
  caixaMovimento: (data: Data, tipo: TipoMovimentoCaixa, valor: Centavos, descricao: string) =>
    executar('caixa_movimento', {data, tipo, valor, descricao}),
  caixaMovimentoExcluir: (id: Id) => executar('caixa_movimento_excluir', {id}),
  pagar: (f: FiltroPeriodo) => executar('pagar_listar', {f}),
  pagarCriar: (x: ContaPagarIn) => executar('pagar_criar', {x}),
  pagarBaixar: (id: Id, formaId: Id, data: Data) => executar('pagar_baixar', {id, formaId, data}),
  pagarEstornar: (id: Id) => executar('pagar_estornar', {id}),
  pagarExcluir: (id: Id) => executar('pagar_excluir', {id}),
  receber: (f: FiltroPeriodo) => executar('receber_listar', {f}),
  receberBaixar: (id: Id, formaId: Id, data: Data) =>
    executar('receber_baixar', {id, formaId, data}),
};
