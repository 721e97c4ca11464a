import {type Inputs, useCallback, useEffect, useMemo, useRef, useState} from 'preact/hooks';

import {
  CARGA_INICIAL,
  type EstadoCarga,
  type Regra,
  type Ultimo,
  criarCarga,
  criarUltimo,
} from './carga';
import {usarMontado} from './usarMontado';
import {usarRecarregarAoRetomar} from './usarRetomada';

export type {Falha, Ultimo} from './carga';

export interface Carga<T> extends EstadoCarga<T> {
  /** Asks again; only the answer of the latest request is kept. */
  recarregar: () => void;
}

/** The latest-answer rule for a screen's own requests: answers arriving after it left are dropped. */
export function usarUltimo(): Ultimo {
  const montado = usarMontado();
  return useMemo(() => criarUltimo(() => montado.current), [montado]);
}

/**
 * Loads when `deps` change and on `recarregar`. An older answer that arrives after a newer request
 * was made is dropped; a failure stops the spinner and leaves what `falha` says (`vazia` is for
 * lists, or given its `vazio`). A load that failed while the server could not be reached, or the
 * session had ended, runs again once the server answers or the user logged in again.
 */
export function usarCarga<T extends readonly unknown[]>(
  carregar: () => Promise<T>,
  deps: Inputs,
  regra: {falha: 'vazia'},
): Carga<T>;
export function usarCarga<T>(
  carregar: () => Promise<T>,
  deps: Inputs,
  regra: {falha: 'vazia'; vazio: T} | {falha: 'mostrar' | 'manter'},
): Carga<T>;
export function usarCarga<T>(carregar: () => Promise<T>, deps: Inputs, regra: Regra<T>): Carga<T> {
  const [estado, setEstado] = useState<EstadoCarga<T>>(CARGA_INICIAL);
  const ultimo = usarUltimo();
  // Read when a request starts, so a request fails by the rule of the render that made it.
  const atual = useRef({carregar, regra});
  atual.current = {carregar, regra};
  // Only through the ref: `recarregar` is made before it and stays the same function.
  const falhou = useRef<() => void>(() => undefined);
  const pedir = useMemo(() => criarCarga<T>(setEstado, ultimo, () => falhou.current()), [ultimo]);
  const recarregar = useCallback(() => pedir(atual.current.carregar, atual.current.regra), [pedir]);
  falhou.current = usarRecarregarAoRetomar(recarregar);

  // The caller's list: the hook rules check it at each call of usarCarga.
  // eslint-disable-next-line ganchos/exhaustive-deps
  useEffect(recarregar, deps);
  return {...estado, recarregar};
}
