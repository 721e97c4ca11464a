// Where the focus goes when a dialog opens and after a pick, for dialogs and pickers whose fields
// arrive after them (drawn once a load answers): the focus waits on the dialog, never on the page
// behind, and moves to the field as soon as it is drawn, unless the clerk has moved it meanwhile.

const CAMPOS = 'input:not([type=hidden]), select, textarea';
/** A part still loading (`aria-busy`): what it draws may come before what stands after it. */
const CARREGANDO = '[aria-busy=true]';

function focavel(e: HTMLElement): boolean {
  return !(e as HTMLInputElement).disabled && e.getClientRects().length > 0;
}

/** The focus is on nothing (the page's body), or on `espera`, which holds it meanwhile. */
function livre(espera: Element | null): boolean {
  const a = document.activeElement;
  return !a || a === document.body || a === espera;
}

/** Of a group of radios, the checked one (or the first) takes the focus, as the Tab key does. */
function doGrupo(e: HTMLElement): HTMLElement {
  if (!(e instanceof HTMLInputElement) || e.type !== 'radio' || !e.name) return e;
  const grupo = e.closest('[role=radiogroup]') ?? e.form ?? document;
  const marcado = grupo.querySelector<HTMLInputElement>(
    `input[type=radio][name="${CSS.escape(e.name)}"]:checked`,
  );
  return marcado && focavel(marcado) ? marcado : e;
}

/**
 * Watches `caixa` until `achar` finds what takes the focus, while the focus is free (on the page's
 * body or on `espera`); `achar` answers null for "not yet". Answers the function that stops it.
 */
function vigiar(caixa: Element, espera: Element | null, achar: () => HTMLElement | null) {
  let observador: MutationObserver | null = null;
  const parar = () => {
    observador?.disconnect();
    observador = null;
  };
  const tentar = () => {
    if (!livre(espera)) return parar();
    const alvo = achar();
    if (!alvo) return;
    parar();
    alvo.focus();
  };
  observador = new MutationObserver(tentar);
  observador.observe(caixa, {childList: true, subtree: true, attributes: true});
  tentar();
  return parar;
}

/**
 * A dialog as it opens: its `[autofocus]` element, else its first field, takes the focus; without
 * one yet the dialog itself holds it (keys never reach the page behind) until its first field is
 * drawn. Fields of a dialog opened over it are its own. Answers the function that stops waiting.
 */
export function focarAoAbrir(dialogo: HTMLElement, fundo: Element): () => void {
  const proprio = (e: Element) => e.closest('.modal-fundo') === fundo;
  if (document.activeElement && dialogo.contains(document.activeElement)) return () => {};
  const achar = () => {
    const auto = [...dialogo.querySelectorAll<HTMLElement>('[autofocus]')].find(
      (e) => proprio(e) && focavel(e),
    );
    if (auto) return auto;
    const campo = [...dialogo.querySelectorAll<HTMLElement>(CAMPOS)].find(
      (e) => proprio(e) && focavel(e),
    );
    return campo ? doGrupo(campo) : null;
  };
  const alvo = achar();
  if (alvo) {
    alvo.focus();
    return () => {};
  }
  dialogo.focus();
  return vigiar(dialogo, dialogo, achar);
}

/**
 * After a pick in `depois` (the picker, now showing what was picked): the next control of its
 * dialog or screen takes the focus, a field or else a button, but never a dialog's footer
 * button. A part still loading in between is waited for. Answers the function that stops waiting.
 */
export function focarSeguinte(depois: Element): () => void {
  const caixa = depois.closest('[role=dialog]') ?? depois.closest('main') ?? document.body;
  const espera = caixa.matches('[role=dialog]') ? caixa : null;
  const achar = () => {
    for (const e of caixa.querySelectorAll<HTMLElement>(`${CAMPOS}, button, ${CARREGANDO}`)) {
      if (depois.contains(e)) continue;
      if (!(depois.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING)) continue;
      // What a dialog opened over it or its footer holds is not the next step.
      if (e.closest('[role=dialog]') !== espera || e.closest('.modal-rodape')) continue;
      if (e.matches(CARREGANDO)) return null;
      if (focavel(e)) return doGrupo(e);
    }
    return null;
  };
  return vigiar(caixa, espera, achar);
}
