// Where the write wrappers get their keys.
import type {Rodada} from './chaves';
import {type Escritas, escritas} from './comandos';
import {enviarAvulsa, enviarNaRodada} from './invocar';

// The run each table was made for, so that its caller can name the keys its writes went under.
const rodadas = new WeakMap<Escritas, Rodada>();

/** The keyed command table of one run of an action: its writes in order take its keys. */
export function escritasDaRodada(r: Rodada): Escritas {
  const e = escritas(enviarNaRodada(r));
  rodadas.set(e, r);
  return e;
}

/** The base of the keys the writes of this run's table went under (null: none sent, or no run). */
export function baseDasEscritas(e: Escritas): string | null {
  return rodadas.get(e)?.base() ?? null;
}

/**
 * For a write that no action of the clerk makes (an automatic save, say): each call its own key,
 * so that its sending again in transit stays one write, and nothing else shares it.
 */
export const escritaAvulsa: Escritas = escritas(enviarAvulsa);
