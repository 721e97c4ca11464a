import {type Inputs, useCallback, useEffect, useRef, useState} from 'preact/hooks';

import {mensagemErro} from '../ponte/erros';
import {usarMontado} from './usarMontado';

export interface Carga<T> {
  dados: T | undefined;
  erro: string;
  carregando: boolean;
  /** Asks again; only the answer of the latest request is kept. */
  recarregar: () => void;
}

/**
 * Loads when `deps` change and on `recarregar`. An older answer that arrives after a newer request
 * was made is dropped; a failure stops the spinner and gives its text.
 */
export function usarCarga<T>(carregar: () => Promise<T>, deps: Inputs): Carga<T> {
  const [dados, setDados] = useState<T | undefined>(undefined);
  const [erro, setErro] = useState('');
  const [carregando, setCarregando] = useState(true);
  const pedido = useRef(0);
  const montado = usarMontado();
  const funcao = useRef(carregar);
  funcao.current = carregar;

  const recarregar = useCallback(() => {
    const meu = ++pedido.current;
    const vale = () => montado.current && meu === pedido.current;
    setCarregando(true);
    setErro('');
    funcao
      .current()
      .then((v) => {
        if (vale()) setDados(v);
      })
      .catch((e: unknown) => {
        if (vale()) setErro(mensagemErro(e));
      })
      .finally(() => {
        if (vale()) setCarregando(false);
      });
  }, []);

  useEffect(recarregar, deps);
  return {dados, erro, carregando, recarregar};
}
