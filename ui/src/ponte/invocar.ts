import {type FalhaLida, lerFalha, mensagemErro} from './erros';
import {espera} from './espera';
import {type Argumentos, type OpcoesChamada, transporte} from './transporte';
import {type Rodada, novaBase} from './chaves';
import {mostradas} from './mostradas';
import type {NomeEscrita, NomeLeitura} from './comandos/leituras';
import type {Comandos} from './comandos/tipos';

/** A direct command of the bridge: no error handling of its own; a long wait is told (`espera`). */
export function invocar<T = unknown>(
  nome: string,
  args: Argumentos = {},
  opcoes?: OpcoesChamada,
): Promise<T> {
  return espera.acompanhar(nome, transporte()(nome, args, opcoes) as Promise<T>);
}

export type NomeComando = keyof Comandos;
export type ArgsDe<N extends NomeComando> = Comandos[N]['args'];
export type RespostaDe<N extends NomeComando> = Comandos[N]['resposta'];
export type {NomeEscrita, NomeLeitura};

/** The event carries the failure's text as its detail: the login tells why the session ended. */
function disparar(evento: string, texto: string): void {
  if (typeof window !== 'undefined') {
    window.dispatchEvent(new CustomEvent<string>(evento, {detail: mensagemErro(texto)}));
  }
}

/**
 * The one road of every call made in the user's session: the business commands, and the question
 * the core asks the server about a terminal's unanswered writes. Fails with a text only; the
 * machine prefixes (and a session the core no longer holds) become window events before the text
 * reaches the caller, and `anotar` sees the failure as read (an action decides from it whether its
 * key stays).
 */
export async function naSessao<T>(
  chamada: Promise<T>,
  anotar?: (f: FalhaLida) => void,
): Promise<T> {
  try {
    return await chamada;
  } catch (v) {
    const falha = lerFalha(v);
    anotar?.(falha);
    for (const e of falha.eventos) disparar(e, falha.texto);
    throw falha.texto;
  }
}

/** A business command through `chamar`, with the request key of a write. */
function chamar(
  cmd: NomeComando,
  args: object,
  chave?: string,
  anotar?: (f: FalhaLida) => void,
): Promise<unknown> {
  return naSessao(
    invocar('chamar', chave === undefined ? {cmd, args} : {cmd, args, chave}),
    anotar,
  );
}

/** A read: it changes nothing, so it carries no key and may be asked again at will. */
export function executar<N extends NomeLeitura>(
  cmd: N,
  args: ArgsDe<N> = {} as ArgsDe<N>,
): Promise<RespostaDe<N>> {
  return chamar(cmd, args) as Promise<RespostaDe<N>>;
}

/** Sends a write with the key its caller gives it. */
export type Enviar = <N extends NomeEscrita>(cmd: N, args?: ArgsDe<N>) => Promise<RespostaDe<N>>;

/** The writes of one run of an action: each takes the run's next key. */
export function enviarNaRodada(r: Rodada): Enviar {
  return (cmd, args = {} as never) => chamar(cmd, args, r.proxima(), r.anotar) as never;
}

/**
 * A write outside any action of the clerk: a key of its own per call, its answer on screen once
 * drawn (what it changed is what the screen shows).
 */
export const enviarAvulsa: Enviar = (cmd, args = {} as never) => {
  const chave = novaBase();
  return chamar(cmd, args, chave).then((r) => {
    mostradas.desenhar(chave);
    return r;
  }) as never;
};
