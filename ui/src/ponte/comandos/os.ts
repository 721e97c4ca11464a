// Service orders, their statuses and settings, and the print and message texts.
import {executar} from '../invocar';
import {
  type Centavos,
  type Cmd,
  type Data,
  type DataHora,
  type Entrada,
  type Id,
  type SemArgs,
  declarar,
} from './definicao';
import type {Cliente, Equipamento} from './clientes';

export type Prioridade = 'baixa' | 'normal' | 'alta' | 'urgente';

export interface ItemChecklist {
  item: string;
  resp: string;
}

export interface NovaOs {
  cliente_id: Id;
  equipamento_id: Id;
  defeito_relatado: string;
  checklist_entrada: ItemChecklist[];
  obs_entrada: string;
  prioridade: Prioridade;
  previsao_entrega: Data | null;
  tecnico_id: Id | null;
  /** The order whose warranty this one continues. */
  os_origem_id: Id | null;
}

export interface FiltroOs {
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

export interface DadosOs {
  prioridade: Prioridade;
  defeito_relatado: string;
  checklist_entrada: ItemChecklist[];
  obs_entrada: string;
  diagnostico: string;
  laudo: string;
  /** Null clears the date. */
  previsao_entrega: Data | null;
  garantia_dias: number;
  numero_nota: string;
  desconto: Centavos;
}

export interface OsItemIn {
  id: Id | null;
  tipo: 'servico' | 'peca';
  catalogo_id: Id | null;
  descricao: string;
  qtd: number;
  valor_unit: Centavos;
  /** On the whole line. */
  desconto: Centavos;
  comissionavel: boolean;
}

export interface TecnicoIn {
  usuario_id: Id;
  comissao_tipo: 'pct' | 'fixo';
  comissao_pct: number;
  comissao_fixo: Centavos;
}

export interface RecebimentoIn {
  valor: Centavos;
  forma_pagamento_id: Id | null;
  a_prazo: boolean;
  vencimento: Data | null;
  observacao: string;
}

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

export interface StatusOs {
  id: Id | null;
  nome: string;
  cor: string;
  ordem: number;
  papel: string | null;
  finaliza: boolean;
  /** Orders now in this status; ignored when saving. */
  qtd_os: number;
}

export interface ConfigOs {
  garantia_dias: number;
  numero_inicial: number;
}

export interface Textos {
  termo_garantia: string;
  condicoes_entrada: string;
  condicoes_orcamento: string;
  condicoes_entrega: string;
  wa_entrada: string;
  wa_orcamento: string;
  wa_pronto: string;
  wa_garantia: string;
  wa_devolucao: string;
}

export interface ComandosOs {
  os_listar: Cmd<{f: FiltroOs}, OsResumo[]>;
  os_obter: Cmd<{id: Id}, OsDetalhe>;
  os_criar: Cmd<{n: Entrada<NovaOs, 'cliente_id' | 'equipamento_id'>}, Id>;
  os_atualizar: Cmd<{id: Id; d: DadosOs}, null>;
  os_mudar_status: Cmd<{id: Id; statusId: Id}, null>;
  os_aprovar: Cmd<{id: Id}, null>;
  os_recusar: Cmd<{id: Id; taxa: Centavos; motivo: string}, null>;
  os_item_salvar: Cmd<{osId: Id; x: OsItemIn}, Id>;
  os_item_excluir: Cmd<{id: Id}, null>;
  os_tecnico_salvar: Cmd<{osId: Id; t: TecnicoIn}, null>;
  os_tecnico_remover: Cmd<{osId: Id; usuarioId: Id}, null>;
  os_recebimento_adicionar: Cmd<{osId: Id; r: RecebimentoIn}, Id>;
  os_recebimento_excluir: Cmd<{id: Id}, null>;
  os_historico: Cmd<{id: Id}, OsHistorico[]>;
  os_fotos: Cmd<{id: Id}, OsFoto[]>;
  os_foto_adicionar: Cmd<{osId: Id; momento: MomentoFoto; dados: string; legenda: string}, Id>;
  os_foto_excluir: Cmd<{id: Id}, null>;
  status_os_listar: Cmd<SemArgs, StatusOs[]>;
  status_os_salvar: Cmd<{x: Entrada<Omit<StatusOs, 'qtd_os'>, 'nome' | 'cor' | 'ordem'>}, Id>;
  status_os_excluir: Cmd<{id: Id}, null>;
  os_config_obter: Cmd<SemArgs, ConfigOs>;
  os_config_salvar: Cmd<{x: ConfigOs}, null>;
  textos_obter: Cmd<SemArgs, Textos>;
  textos_padrao: Cmd<SemArgs, Textos>;
  textos_salvar: Cmd<{t: Textos}, Textos>;
}

export const chavesOs = declarar<ComandosOs>()({
  os_listar: ['f'],
  os_obter: ['id'],
  os_criar: ['n'],
  os_atualizar: ['id', 'd'],
  os_mudar_status: ['id', 'statusId'],
  os_aprovar: ['id'],
  os_recusar: ['id', 'taxa', 'motivo'],
  os_item_salvar: ['osId', 'x'],
  os_item_excluir: ['id'],
  os_tecnico_salvar: ['osId', 't'],
  os_tecnico_remover: ['osId', 'usuarioId'],
  os_recebimento_adicionar: ['osId', 'r'],
  os_recebimento_excluir: ['id'],
  os_historico: ['id'],
  os_fotos: ['id'],
  os_foto_adicionar: ['osId', 'momento', 'dados', 'legenda'],
  os_foto_excluir: ['id'],
  status_os_listar: [],
  status_os_salvar: ['x'],
  status_os_excluir: ['id'],
  os_config_obter: [],
  os_config_salvar: ['x'],
  textos_obter: [],
  textos_padrao: [],
  textos_salvar: ['t'],
});

export const cmdOs = {
  osListar: (f: FiltroOs = {}) => executar('os_listar', {f}),
  os: (id: Id) => executar('os_obter', {id}),
  osCriar: (n: NovaOs) => executar('os_criar', {n}),
  osAtualizar: (id: Id, d: DadosOs) => executar('os_atualizar', {id, d}),
  osMudarStatus: (id: Id, statusId: Id) => executar('os_mudar_status', {id, statusId}),
  osAprovar: (id: Id) => executar('os_aprovar', {id}),
  osRecusar: (id: Id, taxa: Centavos, motivo: string) => executar('os_recusar', {id, taxa, motivo}),
  osItemSalvar: (osId: Id, x: OsItemIn) => executar('os_item_salvar', {osId, x}),
  osItemExcluir: (id: Id) => executar('os_item_excluir', {id}),
  osTecnicoSalvar: (osId: Id, t: TecnicoIn) => executar('os_tecnico_salvar', {osId, t}),
  osTecnicoRemover: (osId: Id, usuarioId: Id) => executar('os_tecnico_remover', {osId, usuarioId}),
  osRecebimentoAdicionar: (osId: Id, r: RecebimentoIn) =>
    executar('os_recebimento_adicionar', {osId, r}),
  osRecebimentoExcluir: (id: Id) => executar('os_recebimento_excluir', {id}),
  osHistorico: (id: Id) => executar('os_historico', {id}),
  osFotos: (id: Id) => executar('os_fotos', {id}),
  osFotoAdicionar: (osId: Id, momento: MomentoFoto, dados: string, legenda: string) =>
    executar('os_foto_adicionar', {osId, momento, dados, legenda}),
  osFotoExcluir: (id: Id) => executar('os_foto_excluir', {id}),
  statusOs: () => executar('status_os_listar'),
  statusOsSalvar: (x: StatusOs) => executar('status_os_salvar', {x}),
  statusOsExcluir: (id: Id) => executar('status_os_excluir', {id}),
  osConfig: () => executar('os_config_obter'),
  osConfigSalvar: (x: ConfigOs) => executar('os_config_salvar', {x}),
  textos: () => executar('textos_obter'),
  textosPadrao: () => executar('textos_padrao'),
  textosSalvar: (t: Textos) => executar('textos_salvar', {t}),
};
