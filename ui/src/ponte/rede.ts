// The network commands: direct calls, so no events and no prefix removal, but for the question the
// core asks the server in the user's session, which fails as the business calls do.
import type {FalhaLida} from './erros';
import {invocar, naSessao} from './invocar';
import type {Modo} from './comandos/sistema';

export interface RedeLocal {
  modo: Modo | null;
  servidor: string | null;
  porta: number;
  rodando: boolean;
  ip: string | null;
  nome_computador: string;
  versao: string;
}

export interface InfoServidor {
  produto: string;
  versao: string;
  empresa: string;
  porta: number;
  /** The server's public key, by which it proves who it is. */
  chave?: string;
}

export interface ServidorEncontrado {
  endereco: string;
  empresa: string;
  versao: string;
}

export interface TerminalLinha {
  id: string;
  nome: string;
  ip: string;
  versao: string;
  ultimo: string;
  usuario: string | null;
  ativo: boolean;
  /** The id of the known computer it is (one a login succeeded at), null when it is not known. */
  computador: number | null;
}

/** What became of one write left without an answer: its key, and the sentence for the clerk. */
export interface PedidoContado {
  chave: string;
  texto: string;
}

const MOSTRADAS_POR_VEZ = 256;

// No question asked yet since this page was loaded: the first one says so, and the program then
// tells what it answered to the page before (reloaded since), whose screens are gone.
let primeiraPergunta = true;

export const rede = {
  local: () => invocar<RedeLocal>('rede_local'),
  descobrir: () => invocar<ServidorEncontrado[]>('rede_descobrir'),
  /** `novo`: the clerk chose this server although it is not the one the terminal knew. */
  conectar: (endereco: string, novo = false) =>
    invocar<InfoServidor>('rede_conectar', novo ? {endereco, novo} : {endereco}),
  desconectar: () => invocar<null>('rede_desconectar'),
  infoServidor: () => invocar<InfoServidor>('rede_info_servidor'),
  terminais: () => invocar<TerminalLinha[]>('rede_terminais'),
  definirPorta: (porta: number) => invocar<null>('rede_definir_porta', {porta}),
  esquecerComputador: (id: number) => invocar<null>('rede_computador_esquecer', {id}),
  firewall: () => invocar<null>('rede_firewall'),
  /**
   * What became of the writes left without an answer: one sentence each, with its write's key,
   * told to this page once; the program keeps each until the page says it is on screen
   * (`mostradas`, with the key), and tells it again after a restart or a reload. The writes
   * under the key bases `retidas` (held by a screen that will send them again) are left out. Asked
   * in the session: one the server ended fails as a business call's does (`anotar`).
   */
  pendentes: (retidas: string[] = [], anotar?: (f: FalhaLida) => void) => {
    const paginaNova = primeiraPergunta;
    primeiraPergunta = false;
    return naSessao(
      invocar<PedidoContado[]>('rede_pendentes', {retidas, pagina_nova: paginaNova}),
      anotar,
    );
  },
  /**
   * The answers of the writes under these key bases (or the outcomes told under these keys) are on
   * screen: the program forgets them.
   */
  mostradas: async (mostradas: string[]): Promise<null> => {
    // At most 256 a call, as the program takes them (a long outage may tell a thousand at once).
    const partes = [];
    for (let i = 0; i < mostradas.length; i += MOSTRADAS_POR_VEZ) {
      partes.push(
        invocar<null>('rede_mostradas', {mostradas: mostradas.slice(i, i + MOSTRADAS_POR_VEZ)}),
      );
    }
    await Promise.all(partes);
    return null;
  },
};
