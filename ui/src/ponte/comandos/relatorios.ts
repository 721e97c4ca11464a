// The dashboard and the reports.
import {executar} from '../invocar';
import {type Centavos, type Data, type Id} from './definicao';
import type {OsResumo} from './os';

/** One open status on the dashboard, with its number of orders. */
export interface PainelStatus {
  status_id: Id;
  nome: string;
  cor: string;
  papel: string | null;
  qtd: number;
}

/** The month's and today's money; only for the profiles that handle it. */
export interface PainelFinanceiro {
  recebido_mes: Centavos;
  taxas_mes: Centavos;
  vendido_mes: Centavos;
  recebido_hoje: Centavos;
  a_receber_vencido: Centavos;
  a_pagar_ate_hoje: Centavos;
}

export interface Painel {
  por_status: PainelStatus[];
  em_andamento: number;
  atrasadas: OsResumo[];
  prontas: OsResumo[];
  abertas_mes: number;
  estoque_baixo: number;
  financeiro: PainelFinanceiro | null;
}

export interface LinhaComissao {
  os_id: Id;
  numero: number;
  cliente_nome: string;
  data_entrega: Data;
  total_os: Centavos;
  base: Centavos;
  usuario_id: Id;
  tecnico: string;
  comissao_tipo: 'pct' | 'fixo';
  comissao_pct: number;
  valor: Centavos;
}

export interface ComissaoTecnico {
  usuario_id: Id;
  tecnico: string;
  qtd_os: number;
  total: Centavos;
}

export interface RelComissoes {
  linhas: LinhaComissao[];
  por_tecnico: ComissaoTecnico[];
  total: Centavos;
}

export interface RecebidoForma {
  nome: string;
  valor: Centavos;
  taxa: Centavos;
}

export interface RelFaturamento {
  recebido_total: Centavos;
  recebido_os: Centavos;
  recebido_vendas: Centavos;
  recebido_taxas: Centavos;
  vendido_os: Centavos;
  vendido_vendas: Centavos;
  qtd_os: number;
  qtd_vendas: number;
  recebido_por_forma: RecebidoForma[];
  /** `nome` is the day, YYYY-MM-DD. */
  por_dia: {nome: Data; valor: Centavos}[];
}

export interface StatusRelatorio {
  status: string;
  cor: string;
  qtd: number;
  valor: Centavos;
}

export interface OsParada {
  os: OsResumo;
  dias: number;
}

export interface MaisVendido {
  nome: string;
  tipo: 'produto' | 'servico';
  qtd: number;
  valor: Centavos;
}

export interface ComprasFornecedor {
  fornecedor: string;
  pedidos: number;
  total_pedido: Centavos;
  recebido: Centavos;
}

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasRelatorios {
  painel: Painel;
  rel_comissoes: RelComissoes;
  rel_os_status: StatusRelatorio[];
  rel_faturamento: RelFaturamento;
  rel_parados: OsParada[];
  rel_mais_vendidos: MaisVendido[];
  rel_compras_fornecedor: ComprasFornecedor[];
}

export const cmdRelatorios = {
  painel: () => executar('painel'),
  relComissoes: (inicio: Data, fim: Data, usuarioId: Id | null) =>
    executar('rel_comissoes', {inicio, fim, usuarioId}),
  relOsStatus: (inicio: Data, fim: Data) => executar('rel_os_status', {inicio, fim}),
  relFaturamento: (inicio: Data, fim: Data) => executar('rel_faturamento', {inicio, fim}),
  relParados: (dias: number) => executar('rel_parados', {dias}),
  relMaisVendidos: (inicio: Data, fim: Data) => executar('rel_mais_vendidos', {inicio, fim}),
  relComprasFornecedor: (inicio: Data, fim: Data) =>
    executar('rel_compras_fornecedor', {inicio, fim}),
};
