// Loading without Preact: the latest-answer rule and the failure rules, shared by the hooks.
import {mensagemErro} from '../ponte/erros';

/**
 * What a failed load leaves on screen:
 * - `mostrar`: the error text, beside what was shown before;
 * - `vazia`: an empty list and no text (lists that load silently);
 * - `manter`: what was shown before and no text.
 */
export type Falha = 'mostrar' | 'vazia' | 'manter';

export interface EstadoCarga<T> {
  dados: T | undefined;
  erro: string;
  carregando: boolean;
}

export const CARGA_INICIAL: EstadoCarga<never> = {dados: undefined, erro: '', carregando: true};

export interface Ultimo {
  /** Starts a request; its check holds while no newer request was started (and the screen lives). */
  novo: () => () => boolean;
  /** Makes every request started so far stale: an answer still on its way is dropped. */
  esquecer: () => void;
}

/** Only the latest request's answer counts; `vivo` false drops every answer. */
export function criarUltimo(vivo: () => boolean = () => true): Ultimo {
  let pedido = 0;
  return {
    novo: () => {
      const meu = ++pedido;
      return () => vivo() && meu === pedido;
    },
    esquecer: () => {
      pedido++;
    },
  };
}

type Mudar<T> = (f: (antes: EstadoCarga<T>) => EstadoCarga<T>) => void;

/** The failure rule of one load; `vazio` is the empty value of a load that is not a plain list. */
export interface Regra<T> {
  falha: Falha;
  vazio?: T;
}

/**
 * A loader that writes through `mudar`: each call asks `carregar` again, an older answer is dropped,
 * and a failure stops the spinner and leaves what the rule says (and is told to `aoFalhar`).
 */
export function criarCarga<T>(mudar: Mudar<T>, ultimo: Ultimo, aoFalhar?: () => void) {
  return (carregar: () => Promise<T>, {falha, vazio = [] as T}: Regra<T>) => {
    const vale = ultimo.novo();
    mudar((e) => ({...e, erro: '', carregando: true}));
    let pedido: Promise<T>;
    try {
      pedido = carregar();
    } catch (e) {
      // A loader that throws before it answers fails like one whose answer failed.
      pedido = Promise.reject(e);
    }
    pedido.then(
      (dados) => {
        if (vale()) mudar(() => ({dados, erro: '', carregando: false}));
      },
      (erro: unknown) => {
        if (!vale()) return;
        aoFalhar?.();
        mudar((e) => ({
          dados: falha === 'vazia' ? vazio : e.dados,
          erro: falha === 'mostrar' ? mensagemErro(erro) : '',
          carregando: false,
        }));
      },
    );
  };
}
