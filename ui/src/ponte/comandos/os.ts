// Service orders, their statuses and settings, and the print and message texts.
import {type Enviar, executar} from '../invocar';
import type {
  CamposConfigOs,
  CamposDadosOs,
  EntradaFiltroOs,
  CamposItemChecklist,
  CamposNovaOs,
  CamposOsItemIn,
  CamposRecebimentoIn,
  CamposStatus,
  CamposTecnicoIn,
  CamposTextos,
} from './gerado';
import {type Centavos, type Data, type DataHora, type Id} from './definicao';
import type {Cliente, Equipamento} from './clientes';

export type Prioridade = 'baixa' | 'normal' | 'alta' | 'urgente';

export type ItemChecklist = CamposItemChecklist;

export interface NovaOs extends CamposNovaOs {
  checklist_entrada: ItemChecklist[];
  prioridade: Prioridade;
  /** The order whose warranty this one continues. */
  os_origem_id: Id | null;
}

export interface FiltroOs extends EntradaFiltroOs {
  busca?: string;
  status_id?: Id | null;
  tecnico_id?: Id | null;
  cliente_id?: Id | null;
  equipamento_id?: Id | null;
  inicio?: Data | null;
  fim?: Data | null;
  /** Only statuses that do not finish the order. */
  abertas?: boolean;
}

export interface OsResumo {
  id: Id;
  numero: number;
  cliente_id: Id;
  cliente_nome: string;
  cliente_telefone: string;
  equipamento: string;
  serie_imei: string;
  status_id: Id;
  status_nome: string;
  status_cor: string;
  finalizada: boolean;
  prioridade: Prioridade;
  defeito_relatado: string;
  previsao_entrega: Data | null;
  total: Centavos;
  tecnicos: string;
  atrasada: boolean;
  criado_em: DataHora;
  data_entrega: DataHora | null;
}

export interface DadosOs extends CamposDadosOs {
  prioridade: Prioridade;
  checklist_entrada: ItemChecklist[];
  /** Null clears the date. */
  previsao_entrega: Data | null;
}

export interface OsItemIn extends CamposOsItemIn {
  tipo: 'servico' | 'peca';
  /** On the whole line. */
  desconto: Centavos;
}

export interface TecnicoIn extends CamposTecnicoIn {
  comissao_tipo: 'pct' | 'fixo';
}

export type RecebimentoIn = CamposRecebimentoIn;

export type MomentoFoto = string;
/** A line of an order's estimate, as `os_obter` answers it. */
export interface OsItem {
  id: Id;
  catalogo_id: Id | null;
  tipo: 'servico' | 'peca';
  descricao: string;
  qtd: number;
  valor_unit: Centavos;
  desconto: Centavos;
  total: Centavos;
  comissionavel: boolean;
  /** Stock state of a catalogue part: "reservado", "baixado" or null. */
  estoque: string | null;
}

export interface OsTecnico {
  usuario_id: Id;
  nome: string;
  comissao_tipo: 'pct' | 'fixo';
  comissao_pct: number;
  comissao_fixo: Centavos;
  comissao_valor: Centavos;
}

export interface OsRecebimento {
  id: Id;
  valor: Centavos;
  taxa: Centavos;
  forma_pagamento_id: Id | null;
  forma_nome: string | null;
  pago_em: DataHora | null;
  vencimento: Data | null;
  observacao: string;
  usuario_nome: string | null;
  criado_em: DataHora;
  /** What the client handed over in cash; null when not told. */
  valor_dado: Centavos | null;
  /** What was handed over less the payment; 0 when nothing was told. */
  troco: Centavos;
}

/** One service order with everything on it (`os_obter`). */
export interface OsDetalhe {
  id: Id;
  numero: number;
  status: StatusOs;
  prioridade: Prioridade;
  criado_em: DataHora;
  criado_por_nome: string | null;
  atualizado_em: DataHora;
  previsao_entrega: Data | null;
  data_entrega: Data | null;
  defeito_relatado: string;
  obs_entrada: string;
  checklist_entrada: ItemChecklist[];
  diagnostico: string;
  laudo: string;
  numero_nota: string;
  itens: OsItem[];
  tecnicos: OsTecnico[];
  recebimentos: OsRecebimento[];
  subtotal: Centavos;
  desconto: Centavos;
  total: Centavos;
  pago: Centavos;
  a_receber: Centavos;
  falta: Centavos;
  taxa_diagnostico: Centavos;
  garantia_dias: number;
  garantia_ate: Data | null;
  aprovado_em: DataHora | null;
  recusado_em: DataHora | null;
  motivo_recusa: string;
  finalizada: boolean;
  os_origem_id: Id | null;
  os_origem_numero: number | null;
  cliente: Cliente;
  equipamento: Equipamento;
}
/** A line of an order's history (`os_historico`). */
export interface OsHistorico {
  id: Id;
  acao: string;
  status_de: string | null;
  status_para: string | null;
  usuario_nome: string | null;
  criado_em: DataHora;
}

export type MomentoFotoOs = 'entrada' | 'saida';

/** A photo of an order (`os_fotos`), its picture as a data URL. */
export interface OsFoto {
  id: Id;
  momento: MomentoFotoOs;
  legenda: string;
  criado_em: DataHora;
  dados: string;
}

export interface StatusOs extends CamposStatus {
  /** Orders now in this status; ignored when saving. */
  qtd_os: number;
}

export type ConfigOs = CamposConfigOs;

export type Textos = CamposTextos;

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasOs {
  os_listar: OsResumo[];
  os_obter: OsDetalhe;
  os_criar: Id;
  os_atualizar: null;
  os_mudar_status: null;
  os_aprovar: null;
  os_recusar: null;
  os_item_salvar: Id;
  os_item_excluir: null;
  os_tecnico_salvar: null;
  os_tecnico_remover: null;
  os_recebimento_adicionar: Id;
  os_recebimento_excluir: null;
  os_historico: OsHistorico[];
  os_fotos: OsFoto[];
  os_foto_adicionar: Id;
  os_foto_excluir: null;
  status_os_listar: StatusOs[];
  status_os_salvar: Id;
  status_os_excluir: null;
  os_config_obter: ConfigOs;
  os_config_salvar: null;
  textos_obter: Textos;
  textos_padrao: Textos;
  textos_salvar: Textos;
}

export const cmdOs = {
  osListar: (f: FiltroOs = {}) => executar('os_listar', {f}),
  os: (id: Id) => executar('os_obter', {id}),
  osHistorico: (id: Id) => executar('os_historico', {id}),
  osFotos: (id: Id) => executar('os_fotos', {id}),
  statusOs: () => executar('status_os_listar'),
  osConfig: () => executar('os_config_obter'),
  textos: () => executar('textos_obter'),
  textosPadrao: () => executar('textos_padrao'),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasOs = (enviar: Enviar) => ({
  osCriar: (n: NovaOs) => enviar('os_criar', {n}),
  osAtualizar: (id: Id, d: DadosOs) => enviar('os_atualizar', {id, d}),
  osMudarStatus: (id: Id, statusId: Id) => enviar('os_mudar_status', {id, statusId}),
  osAprovar: (id: Id) => enviar('os_aprovar', {id}),
  osRecusar: (id: Id, taxa: Centavos, motivo: string) => enviar('os_recusar', {id, taxa, motivo}),
  osItemSalvar: (osId: Id, x: OsItemIn) => enviar('os_item_salvar', {osId, x}),
  osItemExcluir: (id: Id) => enviar('os_item_excluir', {id}),
  osTecnicoSalvar: (osId: Id, t: TecnicoIn) => enviar('os_tecnico_salvar', {osId, t}),
  osTecnicoRemover: (osId: Id, usuarioId: Id) => enviar('os_tecnico_remover', {osId, usuarioId}),
  osRecebimentoAdicionar: (osId: Id, r: RecebimentoIn) =>
    enviar('os_recebimento_adicionar', {osId, r}),
  osRecebimentoExcluir: (id: Id) => enviar('os_recebimento_excluir', {id}),
  osFotoAdicionar: (osId: Id, momento: MomentoFoto, dados: string, legenda: string) =>
    enviar('os_foto_adicionar', {osId, momento, dados, legenda}),
  osFotoExcluir: (id: Id) => enviar('os_foto_excluir', {id}),
  statusOsSalvar: (x: StatusOs) => enviar('status_os_salvar', {x}),
  statusOsExcluir: (id: Id) => enviar('status_os_excluir', {id}),
  osConfigSalvar: (x: ConfigOs) => enviar('os_config_salvar', {x}),
  textosSalvar: (t: Textos) => enviar('textos_salvar', {t}),
});
