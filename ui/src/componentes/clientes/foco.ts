// Focus on opening. The autofocus attribute only acts on the first page the browser loads, so a
// screen or dialog drawn later focuses its field through this ref.

const CAMPOS = 'input, textarea, select';

/** As a ref: focuses the element, or the first field inside it, once it is on the page. */
export function focarAoMontar(el: HTMLElement | null): void {
  if (!el) return;
  (el.matches(CAMPOS) ? el : el.querySelector<HTMLElement>(CAMPOS))?.focus();
}
