// One run of a clerk's action, without Preact: the keyed command table it is given, its key kept or
// ended by the answers, and the run again after a login over an ended session (usarAcao).
import {type ChaveAcao, type Escritas, escritasDaRodada, novaRodada} from '../ponte';

/** A run that succeeded says the base of the keys its writes went under (null: it sent none). */
export type Resultado<R> = {ok: true; valor: R; base: string | null} | {ok: false; erro: unknown};

/**
 * Runs `corpo` with the writes keyed by `chave`. When a write was refused because the session
 * ended, `aguardarLogin` says whether the user logged in again: then the action runs once more,
 * with the same keys in the same order.
 */
export async function rodarAcao<R>(
  chave: ChaveAcao,
  corpo: (c: Escritas) => Promise<R>,
  aguardarLogin: () => Promise<boolean>,
): Promise<Resultado<R>> {
  for (let vez = 1; ; vez++) {
    const rodada = novaRodada(chave);
    let resultado: Resultado<R>;
    try {
      const valor = await corpo(escritasDaRodada(rodada));
      // The run's own base: the key may have been let go while it was on its way (a cart cleared).
      resultado = {ok: true, valor, base: rodada.base()};
    } catch (erro) {
      resultado = {ok: false, erro};
    }
    if (rodada.concluir() !== 'sessao' || vez > 1 || !(await aguardarLogin())) return resultado;
  }
}
