// System state, mode, login and users.
import {executar} from '../invocar';
import {type Cmd, type Id, type SemArgs, declarar} from './definicao';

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

export interface UsuarioIn {
  id: Id | null;
  nome: string;
  login: string;
  perfil: Perfil;
  ativo: boolean;
  comissao_padrao_pct: number;
  /** Empty keeps the stored password. */
  senha: string;
}

export interface ComandosSistema {
  ping: Cmd<SemArgs, true>;
  sistema_estado: Cmd<SemArgs, EstadoSistema>;
  sistema_definir_modo: Cmd<{modo: Modo}, null>;
  auth_criar_admin: Cmd<{nome: string; login: string; senha: string}, [Sessao, string]>;
  auth_entrar: Cmd<{login: string; senha: string}, Sessao>;
  auth_sair: Cmd<SemArgs, null>;
  auth_recuperar: Cmd<{login: string; chave: string; nova: string}, null>;
  auth_trocar_senha: Cmd<{atual: string; nova: string}, null>;
  usuarios_listar: Cmd<SemArgs, Usuario[]>;
  usuarios_ativos: Cmd<SemArgs, UsuarioAtivo[]>;
  usuario_salvar: Cmd<{u: UsuarioIn}, Id>;
}

export const chavesSistema = declarar<ComandosSistema>()({
  ping: [],
  sistema_estado: [],
  sistema_definir_modo: ['modo'],
  auth_criar_admin: ['nome', 'login', 'senha'],
  auth_entrar: ['login', 'senha'],
  auth_sair: [],
  auth_recuperar: ['login', 'chave', 'nova'],
  auth_trocar_senha: ['atual', 'nova'],
  usuarios_listar: [],
  usuarios_ativos: [],
  usuario_salvar: ['u'],
});

export const cmdSistema = {
  ping: () => executar('ping'),
  estado: () => executar('sistema_estado'),
  definirModo: (modo: Modo) => executar('sistema_definir_modo', {modo}),
  criarAdmin: (nome: string, login: string, senha: string) =>
    executar('auth_criar_admin', {nome, login, senha}),
  entrar: (login: string, senha: string) => executar('auth_entrar', {login, senha}),
  sair: () => executar('auth_sair'),
  recuperar: (login: string, chave: string, nova: string) =>
    executar('auth_recuperar', {login, chave, nova}),
  trocarSenha: (atual: string, nova: string) => executar('auth_trocar_senha', {atual, nova}),
  usuarios: () => executar('usuarios_listar'),
  usuariosAtivos: () => executar('usuarios_ativos'),
  usuarioSalvar: (u: UsuarioIn) => executar('usuario_salvar', {u}),
};
