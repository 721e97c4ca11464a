// Where the write wrappers get their keys.
import type {Rodada} from './chaves';
import {type Escritas, escritas} from './comandos';
import {enviarAvulsa, enviarNaRodada} from './invocar';

/** The keyed command table of one run of an action: its writes in order take its keys. */
export function escritasDaRodada(r: Rodada): Escritas {
  return escritas(enviarNaRodada(r));
}

/**
 * For a write that no action of the clerk makes (an automatic save, say): each call its own key,
 * so that its sending again in transit stays one write, and nothing else shares it.
 */
export const escritaAvulsa: Escritas = escritas(enviarAvulsa);
