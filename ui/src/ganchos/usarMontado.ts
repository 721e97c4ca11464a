import {useEffect, useRef} from 'preact/hooks';

/** Whether the component is still on the page: an answer that arrives later has no effect. */
export function usarMontado() {
  const montado = useRef(true);
  useEffect(() => {
    montado.current = true;
    return () => {
      montado.current = false;
    };
  }, []);
  return montado;
}
