// Customers, equipment and equipment types.
import {type Enviar, executar} from '../invocar';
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
  /** `clienteId` null lists every customer's equipment. */
  equipamentos: (clienteId: Id | null, busca = '') =>
    executar('equipamentos_listar', {clienteId, busca}),
  equipamentoVerSenha: (id: Id) => executar('equipamento_ver_senha', {id}),
  tiposEquipamento: () => executar('tipos_equipamento_listar'),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasClientes = (enviar: Enviar) => ({
  clienteSalvar: (x: Cliente) => enviar('cliente_salvar', {x}),
  clienteExcluir: (id: Id) => enviar('cliente_excluir', {id}),
  equipamentoSalvar: (e: EquipamentoIn) => enviar('equipamento_salvar', {e}),
  equipamentoExcluir: (id: Id) => enviar('equipamento_excluir', {id}),
  tipoEquipamentoSalvar: (t: TipoEquipamento) => enviar('tipo_equipamento_salvar', {t}),
});
