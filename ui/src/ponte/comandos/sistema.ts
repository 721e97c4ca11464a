// System state, mode, login and users.
import {type Enviar, executar} from '../invocar';
import type {CamposUsuarioIn} from './gerado';
import {type Id} from './definicao';

export type Modo = 'local' | 'servidor' | 'terminal';
export type Perfil = 'administrador' | 'atendente' | 'tecnico';

export interface EstadoSistema {
  modo: Modo | null;
  empresa_ok: boolean;
  admin_ok: boolean;
}

/** The logged-in user. */
export interface Sessao {
  id: Id;
  login: string;
  nome: string;
  perfil: Perfil;
}

export interface Usuario {
  id: Id;
  nome: string;
  login: string;
  perfil: Perfil;
  ativo: boolean;
  comissao_padrao_pct: number;
}

export interface UsuarioAtivo {
  id: Id;
  nome: string;
  perfil: Perfil;
  comissao_padrao_pct: number;
}

export interface UsuarioIn extends CamposUsuarioIn {
  perfil: Perfil;
  /** Empty keeps the stored password. */
  senha: string;
}

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasSistema {
  ping: true;
  sistema_estado: EstadoSistema;
  sistema_definir_modo: null;
  auth_criar_admin: [Sessao, string];
  auth_entrar: Sessao;
  auth_sair: null;
  auth_recuperar: null;
  auth_trocar_senha: null;
  usuarios_listar: Usuario[];
  usuarios_ativos: UsuarioAtivo[];
  usuario_salvar: Id;
}

export const cmdSistema = {
  ping: () => executar('ping'),
  estado: () => executar('sistema_estado'),
  usuarios: () => executar('usuarios_listar'),
  usuariosAtivos: () => executar('usuarios_ativos'),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasSistema = (enviar: Enviar) => ({
  definirModo: (modo: Modo) => enviar('sistema_definir_modo', {modo}),
  criarAdmin: (nome: string, login: string, senha: string) =>
    enviar('auth_criar_admin', {nome, login, senha}),
  entrar: (login: string, senha: string) => enviar('auth_entrar', {login, senha}),
  sair: () => enviar('auth_sair'),
  recuperar: (login: string, chave: string, nova: string) =>
    enviar('auth_recuperar', {login, chave, nova}),
  trocarSenha: (atual: string, nova: string) => enviar('auth_trocar_senha', {atual, nova}),
  usuarioSalvar: (u: UsuarioIn) => enviar('usuario_salvar', {u}),
});
