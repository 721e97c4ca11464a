// What a screen keeps while the clerk looks elsewhere (the counter sale's cart): in the shell's
// memory only, gone when the shell closes (logout, another user). Nothing is written anywhere.
import {createContext} from 'preact';
import {useCallback, useContext, useEffect, useMemo, useState} from 'preact/hooks';

/** A kept value, and who draws it now. */
export interface Celula<T> {
  valor: T;
  ouvintes: Set<() => void>;
}

/** The kept values, by name: each a cell whose value outlives the component that shows it. */
export interface Guarda {
  celula: <T>(nome: string, inicial: () => T) => Celula<T>;
}

export function criarGuarda(): Guarda {
  const celulas = new Map<string, Celula<unknown>>();
  return {
    celula: <T>(nome: string, inicial: () => T) => {
      let c = celulas.get(nome);
      if (!c) celulas.set(nome, (c = {valor: inicial(), ouvintes: new Set()}));
      return c as Celula<T>;
    },
  };
}

/** The shell's; a screen drawn without it keeps its values for as long as it is shown. */
export const ContextoGuarda = createContext<Guarda | null>(null);

function usarGuarda(): Guarda {
  const daTela = useContext(ContextoGuarda);
  const propria = useMemo(criarGuarda, []);
  return daTela ?? propria;
}

export type Mudanca<T> = T | ((antes: T) => T);

/**
 * Like useState, kept under `nome` in the shell. A change is written to the cell at once and
 * drawn by whoever shows it then: an answer that arrives after the clerk left and came back is
 * seen on the screen he came back to.
 */
export function usarGuardado<T>(nome: string, inicial: () => T): [T, (m: Mudanca<T>) => void] {
  const celula = usarGuarda().celula(nome, inicial);
  const [, redesenhar] = useState(0);
  useEffect(() => {
    const ouvinte = () => redesenhar((n) => n + 1);
    celula.ouvintes.add(ouvinte);
    return () => {
      celula.ouvintes.delete(ouvinte);
    };
  }, [celula]);
  const mudar = useCallback(
    (m: Mudanca<T>) => {
      celula.valor = typeof m === 'function' ? (m as (antes: T) => T)(celula.valor) : m;
      for (const o of [...celula.ouvintes]) o();
    },
    [celula],
  );
  return [celula.valor, mudar];
}

/** A kept object that is not drawn (a counter, a request key): the same one on every visit. */
export function usarCelula<T>(nome: string, inicial: () => T): {valor: T} {
  return usarGuarda().celula(nome, inicial);
}
