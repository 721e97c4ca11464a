import {createContext} from 'preact';
import {useCallback, useContext, useEffect, useRef} from 'preact/hooks';

import type {Retomada} from './retomada';

/** The root's: absent (a page without the root, the test page) nothing is ever resumed. */
export const ContextoRetomada = createContext<Retomada | null>(null);

export function usarRetomada(): Retomada | null {
  return useContext(ContextoRetomada);
}

/**
 * For a load of the screen: answers what its failure calls. A load that failed while the server
 * was unreachable or the session ended runs `recarregar` again once that is over.
 */
export function usarRecarregarAoRetomar(recarregar: () => void): () => void {
  const retomada = usarRetomada();
  const pendente = useRef(false);
  const funcao = useRef(recarregar);
  funcao.current = recarregar;
  useEffect(
    () =>
      retomada?.assinar(() => {
        if (!pendente.current) return;
        pendente.current = false;
        funcao.current();
      }),
    [retomada],
  );
  return useCallback(() => {
    pendente.current = retomada?.interrompida() ?? false;
  }, [retomada]);
}
