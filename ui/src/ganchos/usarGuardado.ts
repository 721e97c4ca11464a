// What a screen keeps while the clerk looks elsewhere (the counter sale's cart): in the shell's
// memory only, gone when the shell closes (logout, another user). Nothing is written anywhere.
import {createContext} from 'preact';
import {useCallback, useContext, useMemo, useState} from 'preact/hooks';

import {usarMontado} from './usarMontado';

/** The kept values, by name: each a cell whose value outlives the component that shows it. */
export interface Guarda {
  celula: <T>(nome: string, inicial: () => T) => {valor: T};
}

export function criarGuarda(): Guarda {
  const celulas = new Map<string, {valor: unknown}>();
  return {
    celula: <T>(nome: string, inicial: () => T) => {
      let c = celulas.get(nome);
      if (!c) celulas.set(nome, (c = {valor: inicial()}));
      return c as {valor: T};
    },
  };
}

/** The shell's; a screen drawn without it keeps its values for as long as it is shown. */
export const ContextoGuarda = createContext<Guarda | null>(null);

export function usarGuarda(): Guarda {
  const daTela = useContext(ContextoGuarda);
  const propria = useMemo(criarGuarda, []);
  return daTela ?? propria;
}

export type Mudanca<T> = T | ((antes: T) => T);

/**
 * Like useState, kept under `nome` in the shell. A change is written to the cell at once, also
 * when it comes after the screen was left (an answer that arrives late), so the next visit sees it.
 */
export function usarGuardado<T>(nome: string, inicial: () => T): [T, (m: Mudanca<T>) => void] {
  const guarda = usarGuarda();
  const celula = guarda.celula(nome, inicial);
  const [, redesenhar] = useState(0);
  const montado = usarMontado();
  const mudar = useCallback(
    (m: Mudanca<T>) => {
      celula.valor = typeof m === 'function' ? (m as (antes: T) => T)(celula.valor) : m;
      if (montado.current) redesenhar((n) => n + 1);
    },
    [celula, montado],
  );
  return [celula.valor, mudar];
}

/** A kept object that is not drawn (a counter, a request key): the same one on every visit. */
export function usarCelula<T>(nome: string, inicial: () => T): {valor: T} {
  return usarGuarda().celula(nome, inicial);
}
