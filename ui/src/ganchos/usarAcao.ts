import {useCallback, useRef, useState} from 'preact/hooks';

import {mensagemErro} from '../ponte/erros';
import {usarMontado} from './usarMontado';

export interface Acao<A extends unknown[], R> {
  /** Runs the action unless it is already running; the answer, or undefined on failure. */
  rodar: (...args: A) => Promise<R | undefined>;
  /** True while it runs: the button that starts it is disabled. */
  rodando: boolean;
  erro: string;
  setErro: (erro: string) => void;
}

/** A call that must not be sent twice at once (creating or paying something). */
export function usarAcao<A extends unknown[], R>(acao: (...args: A) => Promise<R>): Acao<A, R> {
  const [rodando, setRodando] = useState(false);
  const [erro, setErro] = useState('');
  const ocupado = useRef(false);
  const montado = usarMontado();
  const funcao = useRef(acao);
  funcao.current = acao;

  const rodar = useCallback(
    async (...args: A) => {
      if (ocupado.current) return undefined;
      ocupado.current = true;
      setRodando(true);
      setErro('');
      try {
        return await funcao.current(...args);
      } catch (e) {
        if (montado.current) setErro(mensagemErro(e));
        return undefined;
      } finally {
        ocupado.current = false;
        if (montado.current) setRodando(false);
      }
    },
    [montado],
  );

  return {rodar, rodando, erro, setErro};
}
