// Small pieces of the sale's forms.
import {type RefObject} from 'preact';
import {useEffect, useRef} from 'preact/hooks';

import {CampoInteiro} from '../../componentes';

/**
 * Focuses the element (or the first field inside it) once it is on the page: the autofocus
 * attribute works only for the first field a page loads with, not for a tab or dialog opened later.
 */
export function usarFoco<T extends HTMLElement>(): RefObject<T> {
  const ref = useRef<T>(null);
  useEffect(() => {
    const el = ref.current;
    const alvo = el?.matches('input, button, select, textarea')
      ? el
      : el?.querySelector<HTMLElement>('input, button, select, textarea');
    alvo?.focus();
  }, []);
  return ref;
}

/**
 * A quantity: what is typed stays as typed while the field has the focus, and a value below 1
 * becomes 1 when it leaves it (so that clearing the field to type another number works).
 */
export function CampoQuantidade({valor, aoMudar}: {valor: number; aoMudar: (n: number) => void}) {
  return (
    <span class="pdv-qtd" onFocusOut={() => valor < 1 && aoMudar(1)}>
      <CampoInteiro valor={valor} min={1} aoMudar={aoMudar} />
    </span>
  );
}
