// Customers, equipment and equipment types.
import {executar} from '../invocar';
import {type Cmd, type DataHora, type Entrada, type Id, type SemArgs, declarar} from './definicao';

export interface Cliente {
  id: Id | null;
  tipo: 'PF' | 'PJ';
  nome: string;
  cpf_cnpj: string;
  telefone: string;
  whatsapp: string;
  email: string;
  endereco: string;
  observacoes: string;
  criado_em: DataHora | '';
  /** Number of equipment rows; ignored when saving. */
  equipamentos: number;
}

/** What `cliente_salvar` takes: any key may be absent (an empty text; no id: a new client). */
export type ClienteIn = Entrada<Omit<Cliente, 'criado_em' | 'equipamentos'>>;

export interface TipoEquipamento {
  id: Id | null;
  nome: string;
  checklist_padrao: string[];
}

export interface EquipamentoIn {
  id: Id | null;
  cliente_id: Id;
  tipo_id: Id | null;
  marca: string;
  modelo: string;
  serie_imei: string;
  /** Null keeps the stored password; an empty text removes it. */
  senha: string | null;
  acessorios: string;
  observacoes: string;
}

export interface Equipamento {
  id: Id;
  cliente_id: Id;
  cliente_nome: string;
  tipo_id: Id | null;
  tipo_nome: string | null;
  marca: string;
  modelo: string;
  serie_imei: string;
  tem_senha: boolean;
  acessorios: string;
  observacoes: string;
  criado_em: DataHora;
}

export interface ComandosClientes {
  clientes_listar: Cmd<{busca: string}, Cliente[]>;
  cliente_obter: Cmd<{id: Id}, Cliente>;
  cliente_salvar: Cmd<{x: ClienteIn}, Id>;
  cliente_excluir: Cmd<{id: Id}, null>;
  equipamentos_listar: Cmd<{clienteId: Id | null; busca: string}, Equipamento[]>;
  equipamento_salvar: Cmd<{e: Entrada<EquipamentoIn, 'cliente_id'>}, Id>;
  equipamento_ver_senha: Cmd<{id: Id}, string>;
  equipamento_excluir: Cmd<{id: Id}, null>;
  tipos_equipamento_listar: Cmd<SemArgs, TipoEquipamento[]>;
  tipo_equipamento_salvar: Cmd<{t: TipoEquipamento}, Id>;
}

export const chavesClientes = declarar<ComandosClientes>()({
  clientes_listar: ['busca'],
  cliente_obter: ['id'],
  cliente_salvar: ['x'],
  cliente_excluir: ['id'],
  equipamentos_listar: ['clienteId', 'busca'],
  equipamento_salvar: ['e'],
  equipamento_ver_senha: ['id'],
  equipamento_excluir: ['id'],
  tipos_equipamento_listar: [],
  tipo_equipamento_salvar: ['t'],
});

export const cmdClientes = {
  clientes: (busca = '') => executar('clientes_listar', {busca}),
  cliente: (id: Id) => executar('cliente_obter', {id}),
  clienteSalvar: (x: ClienteIn) => executar('cliente_salvar', {x}),
  clienteExcluir: (id: Id) => executar('cliente_excluir', {id}),
  /** `clienteId` null lists every customer's equipment. */
  equipamentos: (clienteId: Id | null, busca = '') =>
    executar('equipamentos_listar', {clienteId, busca}),
  equipamentoSalvar: (e: EquipamentoIn) => executar('equipamento_salvar', {e}),
  equipamentoVerSenha: (id: Id) => executar('equipamento_ver_senha', {id}),
  equipamentoExcluir: (id: Id) => executar('equipamento_excluir', {id}),
  tiposEquipamento: () => executar('tipos_equipamento_listar'),
  tipoEquipamentoSalvar: (t: TipoEquipamento) => executar('tipo_equipamento_salvar', {t}),
};
