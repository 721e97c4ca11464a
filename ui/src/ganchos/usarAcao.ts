import {useCallback, useEffect, useRef, useState} from 'preact/hooks';

import {type ChaveAcao, type Escritas, mostradas, novaChaveAcao} from '../ponte';
import {mensagemErro, registradoAntes} from '../ponte/erros';
import {rodarAcao} from './acao';
import {usarDuvidas} from './usarDuvidas';
import {usarMontado} from './usarMontado';
import {usarRetomada} from './usarRetomada';

/**
 * What an action does. Its writes go through `c`, the command table of this run: each takes the
 * action's request key and its position among the run's writes, so the same action run again
 * sends the same keys in the same order, and the server answers what it already recorded.
 */
export type CorpoAcao<A extends unknown[], R> = (c: Escritas, ...args: A) => Promise<R>;

export interface OpcoesAcao {
  /** Where the key lives when it outlives the screen (a cart kept while the clerk looks away). */
  chave?: ChaveAcao;
  /**
   * A write refused because the session ended runs again after the login (true unless said): not
   * for the login itself, which is what that wait waits for.
   */
  repetirAposLogin?: boolean;
  /**
   * The screen says when the outcome of a run that succeeded is drawn (`mostrada`, from an
   * effect), as when its text with the number is drawn only after a read; otherwise it is once the
   * run's end is drawn. Either way it counts as seen only once the clerk acts after it (`mostradas`).
   */
  mostrarNaTela?: boolean;
}

interface Comum {
  /** True while it runs: the button that starts it is disabled. */
  rodando: boolean;
  erro: string;
  setErro: (erro: string) => void;
  /**
   * The last run was refused because an earlier run of the same action, before its arguments
   * changed, was recorded: the id of what it recorded (null when the answer names none). The key
   * stays, so running it again is told the same; only a new key (`novaChave`) makes a new record.
   */
  anterior: {id: number | null} | null;
  /** With `mostrarNaTela`: the outcome of the last run that succeeded is being drawn now. */
  mostrada: () => void;
}

export interface Acao<A extends unknown[], R> extends Comum {
  /** Runs the action unless one is already running; the answer, or undefined on failure. */
  rodar: (...args: A) => Promise<R | undefined>;
  /** A new form or cart: the next run gets a new key, whatever became of the last one. */
  novaChave: () => void;
}

/** Several kinds of action behind one runner: each kind keeps its own key. */
export interface Acoes<A extends unknown[], R> extends Comum {
  rodar: (tipo: string, ...args: A) => Promise<R | undefined>;
  /** A new key for that kind, or for every kind when none is named. */
  novaChave: (tipo?: string) => void;
}

const UNICA = '';

/**
 * A call that must not be sent twice at once (creating or paying something), whose key stays
 * while its outcome is unknown: a failure that says the server could not be reached keeps it for
 * the clerk's next try on this screen; any other answer ends it.
 */
export function usarAcao<A extends unknown[], R>(
  corpo: CorpoAcao<A, R>,
  opcoes: OpcoesAcao = {},
): Acao<A, R> {
  const {rodar: rodarTipo, novaChave: nova, ...resto} = usarAcoes(corpo, opcoes);
  const rodar = useCallback((...args: A) => rodarTipo(UNICA, ...args), [rodarTipo]);
  const novaChave = useCallback(() => nova(UNICA), [nova]);
  return {...resto, rodar, novaChave};
}

/**
 * The same for a hook whose one runner makes different actions (an order's approval, a payment, a
 * status change): `tipo` names the action, and the thing it acts on when there are several.
 */
export function usarAcoes<A extends unknown[], R>(
  corpo: CorpoAcao<A, R>,
  opcoes: OpcoesAcao = {},
): Acoes<A, R> {
  const [rodando, setRodando] = useState(false);
  const [erro, setErro] = useState('');
  const [anterior, setAnterior] = useState<{id: number | null} | null>(null);
  const ocupado = useRef(false);
  const montado = usarMontado();
  const retomada = usarRetomada();
  const duvidas = usarDuvidas();
  const atual = useRef({corpo, opcoes});
  atual.current = {corpo, opcoes};
  const chaves = useRef(new Map<string, ChaveAcao>());
  // The key whose run is on its way.
  const emCurso = useRef<ChaveAcao | null>(null);
  // The base of the last run that succeeded, until the screen says its outcome is shown.
  const aMostrar = useRef<string | null>(null);
  // Called by the screen from an effect, once its text is rendered.
  const mostrada = useCallback(() => {
    const base = aMostrar.current;
    aMostrar.current = null;
    if (base !== null) mostradas.desenhar(base);
  }, []);

  const chaveDe = useCallback((tipo: string): ChaveAcao => {
    const externa = atual.current.opcoes.chave;
    if (tipo === UNICA && externa) return externa;
    let chave = chaves.current.get(tipo);
    if (!chave) chaves.current.set(tipo, (chave = novaChaveAcao()));
    return chave;
  }, []);

  const rodar = useCallback(
    async (tipo: string, ...args: A) => {
      if (ocupado.current) return undefined;
      ocupado.current = true;
      setRodando(true);
      setErro('');
      setAnterior(null);
      const repetir = atual.current.opcoes.repetirAposLogin !== false;
      const chave = chaveDe(tipo);
      duvidas?.reter(chave);
      emCurso.current = chave;
      try {
        const r = await rodarAcao(
          chave,
          (escritas) => atual.current.corpo(escritas, ...args),
          async () =>
            repetir &&
            montado.current &&
            !!retomada &&
            (await retomada.aguardarLogin()) &&
            montado.current,
        );
        if (r.ok) {
          // The program keeps the answer noted until its outcome is on screen.
          const base = r.base;
          if (base !== null && atual.current.opcoes.mostrarNaTela) aMostrar.current = base;
          else if (base !== null) mostradas.desenhar(base);
          return r.valor;
        }
        if (montado.current) {
          setErro(mensagemErro(r.erro));
          setAnterior(registradoAntes(r.erro));
        }
        return undefined;
      } finally {
        ocupado.current = false;
        emCurso.current = null;
        if (montado.current) setRodando(false);
        // Let go while its request was on its way (the form closed meanwhile): what became of it
        // is asked now that nothing of it is on its way.
        if (duvidas && !duvidas.retida(chave) && chave.base !== null) duvidas.avisar();
      }
    },
    [montado, retomada, duvidas, chaveDe],
  );

  // A form that closes lets its keys go; a key that lives outside it (a cart) is the cart's. The
  // key of a run still on its way is told by the run's end.
  useEffect(
    () => () => {
      for (const c of chaves.current.values()) {
        if (c === emCurso.current) duvidas?.largar(c);
        else duvidas?.soltar(c);
      }
    },
    [duvidas],
  );

  // The key let go while still set is a doubt no screen will send again: asked about at once.
  const novaChave = useCallback(
    (tipo?: string) => {
      const largar = (c: ChaveAcao) => {
        duvidas?.soltar(c);
        c.base = null;
      };
      setAnterior(null);
      if (tipo !== undefined) {
        largar(chaveDe(tipo));
        return;
      }
      for (const c of chaves.current.values()) largar(c);
      chaves.current.clear();
      const externa = atual.current.opcoes.chave;
      if (externa) largar(externa);
    },
    [duvidas, chaveDe],
  );

  return {rodar, rodando, erro, setErro, anterior, novaChave, mostrada};
}
