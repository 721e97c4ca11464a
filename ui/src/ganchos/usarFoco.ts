// Focus on opening. The page honours the autofocus attribute only for the first field it loads
// with, so a screen, tab or dialog drawn later focuses its own field through these.
import type {RefObject} from 'preact';
import {useEffect, useRef} from 'preact/hooks';

const CAMPOS = 'input, textarea, select';

/** As a ref: focuses the element (a field or a button), or the first field inside it. */
export function focarAoMontar(el: HTMLElement | null): void {
  if (!el) return;
  (el.matches(`${CAMPOS}, button`) ? el : el.querySelector<HTMLElement>(CAMPOS))?.focus();
}

/** The same for a ref the component also keeps (to focus the field again later, say). */
export function usarFoco<T extends HTMLElement>(): RefObject<T> {
  const ref = useRef<T>(null);
  useEffect(() => focarAoMontar(ref.current), []);
  return ref;
}
