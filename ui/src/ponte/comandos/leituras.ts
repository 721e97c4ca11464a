// The commands that only read, as the core's command table marks them (written into gerado.ts).
// Everything else writes, and the page sends a write only from a clerk's action, with that action's
// request key.
import {type ArgumentosComandos, leiturasComandos} from './gerado';

export const LEITURAS = leiturasComandos satisfies readonly (keyof ArgumentosComandos)[];

export type NomeLeitura = (typeof LEITURAS)[number];
export type NomeEscrita = Exclude<keyof ArgumentosComandos, NomeLeitura>;
