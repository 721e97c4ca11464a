import type {RefObject} from 'preact';
import {useEffect, useRef} from 'preact/hooks';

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
