// Customers, equipment and equipment types.
import {executar} from '../invocar';
import type {CamposCliente, CamposEquipamentoIn, CamposTipoEquipamento} from './gerado';
import {type DataHora, type Id} from './definicao';

/** Also what `cliente_salvar` takes (no id: a new client). */
export interface Cliente extends CamposCliente {
  tipo: 'PF' | 'PJ';
  criado_em: DataHora | '';
  /** Number of equipment rows; ignored when saving. */
  equipamentos: number;
}

export type TipoEquipamento = CamposTipoEquipamento;

export interface EquipamentoIn extends CamposEquipamentoIn {
  /** Null keeps the stored password; an empty text removes it. */
  senha: string | null;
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

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasClientes {
  clientes_listar: Cliente[];
  cliente_obter: Cliente;
  cliente_salvar: Id;
  cliente_excluir: null;
  equipamentos_listar: Equipamento[];
  equipamento_salvar: Id;
  equipamento_ver_senha: string;
  equipamento_excluir: null;
  tipos_equipamento_listar: TipoEquipamento[];
  tipo_equipamento_salvar: Id;
}

export const cmdClientes = {
  clientes: (busca = '') => executar('clientes_listar', {busca}),
  cliente: (id: Id) => executar('cliente_obter', {id}),
  clienteSalvar: (x: Cliente) => executar('cliente_salvar', {x}),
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
