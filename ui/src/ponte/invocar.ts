import {lerFalha, mensagemErro} from './erros';
import {espera} from './espera';
import {type Argumentos, type OpcoesChamada, transporte} from './transporte';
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

/** The event carries the failure's text as its detail: the login tells why the session ended. */
function disparar(evento: string, texto: string): void {
  if (typeof window !== 'undefined') {
    window.dispatchEvent(new CustomEvent<string>(evento, {detail: mensagemErro(texto)}));
  }
}

/**
 * A business command through `chamar`. Fails with a text only; the machine prefixes become window
 * events before the text reaches the caller.
 */
export async function executar<N extends NomeComando>(
  cmd: N,
  args: ArgsDe<N> = {} as ArgsDe<N>,
): Promise<RespostaDe<N>> {
  try {
    return (await invocar('chamar', {cmd, args})) as RespostaDe<N>;
  } catch (v) {
    const {texto, eventos} = lerFalha(v);
    for (const e of eventos) disparar(e, texto);
    throw texto;
  }
}
