// The request key of a clerk's write. A terminal forwards it to its server, which answers a key it
// has seen with the answer it kept instead of running the write again: so the key is made when the
// clerk starts an action and lives as long as that action's outcome is unknown. Arguments cannot
// tell a retry from the next customer's identical sale; only the screen knows which it is.
import {
  EVENTO_SERVIDOR_INDISPONIVEL,
  EVENTO_SESSAO_EXPIRADA,
  type FalhaLida,
  registradoAntes,
} from './erros';

/** What the core takes: 16 to 64 ASCII letters, digits, "-" or "_". */
export const FORMATO_CHAVE = /^[A-Za-z0-9_-]{16,64}$/;

const ALFABETO = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789';
/** 24 of 62 symbols: about 142 random bits, and room for the position within 64 characters. */
export const TAMANHO_BASE = 24;
/** The largest multiple of the alphabet's size a byte holds: bytes above it would bias the draw. */
const LIMITE_BYTE = 256 - (256 % ALFABETO.length);

type Sorteio = (bytes: Uint8Array) => Uint8Array;
const sortear: Sorteio = (bytes) => crypto.getRandomValues(bytes);

/** A new random base of an action's keys. */
export function novaBase(sorteio: Sorteio = sortear): string {
  let base = '';
  while (base.length < TAMANHO_BASE) {
    for (const b of sorteio(new Uint8Array(TAMANHO_BASE * 2))) {
      if (b < LIMITE_BYTE && base.length < TAMANHO_BASE) base += ALFABETO[b % ALFABETO.length];
    }
  }
  return base;
}

/**
 * The key of one action of the clerk on one screen: null until the action first sends a write,
 * kept while its outcome is unknown, null again once an answer settled it.
 */
export interface ChaveAcao {
  base: string | null;
}

export function novaChaveAcao(): ChaveAcao {
  return {base: null};
}

/**
 * How a run of an action ended: `concluida` (every write answered, or none sent), `incerta` (a write
 * may have been recorded: the server could not be reached), `sessao` (a write was refused because
 * the session ended: it runs again after the login) or `anterior` (a write was refused because an
 * earlier run of the action, before its arguments changed, was recorded: the key stays, so the
 * action pressed again is told the same, never recorded a second time).
 */
export type Desfecho = 'concluida' | 'incerta' | 'sessao' | 'anterior';

/** One run of an action: its writes, in the order sent, take the action's key and their position. */
export interface Rodada {
  proxima: () => string;
  /** The base its writes went under; null while it sent none (kept if the key is let go meanwhile). */
  base: () => string | null;
  /** A write of the run failed so. */
  anotar: (f: FalhaLida) => void;
  /** The run is over: its key ends unless the outcome is unknown or the session ended. */
  concluir: () => Desfecho;
}

export function novaRodada(chave: ChaveAcao, criar: () => string = novaBase): Rodada {
  let enviadas = 0;
  let usada: string | null = null;
  let incerta = false;
  let sessao = false;
  let anterior = false;
  return {
    proxima: () => `${(usada = chave.base ??= criar())}-${++enviadas}`,
    base: () => usada,
    anotar: (f) => {
      if (f.eventos.includes(EVENTO_SERVIDOR_INDISPONIVEL)) incerta = true;
      if (f.eventos.includes(EVENTO_SESSAO_EXPIRADA)) sessao = true;
      if (registradoAntes(f.texto)) anterior = true;
    },
    concluir: () => {
      if (sessao) return 'sessao';
      if (incerta) return 'incerta';
      if (anterior) return 'anterior';
      // A run that sent nothing (a check of the page refused it) leaves the key as it was.
      if (enviadas > 0) chave.base = null;
      return 'concluida';
    },
  };
}
