// Where the focus goes when a dialog opens and after a pick, for dialogs and pickers whose fields
// arrive after them (drawn once a load answers): the focus waits on the dialog, never on the page
// behind, and moves to the field as soon as it is drawn, unless the clerk has moved it meanwhile.

const CAMPOS = 'input:not([type=hidden]), select, textarea';
/** A part still loading (`aria-busy`): what it draws may come before what stands after it. */
const CARREGANDO = '[aria-busy=true]';

function focavel(e: HTMLElement): boolean {
  return !(e as HTMLInputElement).disabled && e.getClientRects().length > 0;
}

/**
 * The focus is on nothing (the page's body), on a control just disabled (a button while its call
 * runs: the engine drops its focus next), or on `espera`, which holds it meanwhile.
 */
function livre(espera: Element | null): boolean {
  const a = document.activeElement;
  return !a || a === document.body || a === espera || !!(a as HTMLInputElement).disabled;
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

/** How many watches wait to place the focus (`vigiar`): meanwhile no one else places it. */
let vigias = 0;

/** Whether a dialog or a pick still waits to place the focus on a field not yet drawn. */
export function focoAguardado(): boolean {
  return vigias > 0;
}

/**
 * Watches `caixa` until `achar` finds what takes the focus, while the focus is free (on the page's
 * body or on `espera`); `achar` answers null for "not yet". Answers the function that stops it.
 */
function vigiar(caixa: Element, espera: Element | null, achar: () => HTMLElement | null) {
  let observador: MutationObserver | null = null;
  const parar = () => {
    if (observador) vigias--;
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
  vigias++;
  observador.observe(caixa, {childList: true, subtree: true, attributes: true});
  tentar();
  return parar;
}

/** The dialog's `[autofocus]` element, else its first field; fields of one over it aside. */
function primeiroDe(dialogo: HTMLElement, fundo: Element): HTMLElement | null {
  const proprio = (e: Element) => e.closest('.modal-fundo') === fundo;
  const auto = [...dialogo.querySelectorAll<HTMLElement>('[autofocus]')].find(
    (e) => proprio(e) && focavel(e),
  );
  if (auto) return auto;
  const campo = [...dialogo.querySelectorAll<HTMLElement>(CAMPOS)].find(
    (e) => proprio(e) && focavel(e),
  );
  return campo ? doGrupo(campo) : null;
}

/**
 * A dialog as it opens: its `[autofocus]` element, else its first field, takes the focus; without
 * one yet the dialog itself holds it (keys never reach the page behind) until its first field is
 * drawn. Fields of a dialog opened over it are its own. Answers the function that stops waiting.
 */
export function focarAoAbrir(dialogo: HTMLElement, fundo: Element): () => void {
  if (document.activeElement && dialogo.contains(document.activeElement)) return () => {};
  const alvo = primeiroDe(dialogo, fundo);
  if (alvo) {
    alvo.focus();
    return () => {};
  }
  dialogo.focus();
  return vigiar(dialogo, dialogo, () => primeiroDe(dialogo, fundo));
}

/**
 * While the dialog is the topmost one, a focus that falls off (its button disabled while its call
 * runs) is held by the dialog, never by the page behind, and goes back to its `[autofocus]`
 * element or first field once that can take it again: Enter then does what it did before.
 * Answers the function that stops it.
 */
export function segurarFoco(dialogo: HTMLElement, fundo: Element): () => void {
  let segurando = false;
  const topo = () => {
    const fundos = document.querySelectorAll('.modal-fundo');
    return fundos[fundos.length - 1] === fundo;
  };
  const conferir = () => {
    if (!topo()) return;
    const a = document.activeElement;
    if (segurando && a === dialogo) {
      const alvo = primeiroDe(dialogo, fundo);
      if (alvo) {
        segurando = false;
        alvo.focus();
      }
      return;
    }
    if (a && a !== document.body && !(a as HTMLInputElement).disabled) return;
    if (a && a !== document.body && !dialogo.contains(a)) return;
    const alvo = primeiroDe(dialogo, fundo);
    segurando = !alvo;
    (alvo ?? dialogo).focus();
  };
  // Looked at once the events of the change are over: while the focus moves from one field to the
  // next (Tab), the page's body holds it for a moment, and a list that closes on the blur is gone.
  let pendente = 0;
  const observador = new MutationObserver(() => {
    if (pendente) return;
    pendente = window.setTimeout(() => {
      pendente = 0;
      conferir();
    }, 0);
  });
  observador.observe(dialogo, {childList: true, subtree: true, attributes: true});
  return () => {
    observador.disconnect();
    clearTimeout(pendente);
  };
}

/**
 * The control that follows `depois` (a picker, now showing what was picked) in its dialog or
 * screen: a field or else a button, but never a dialog's footer button nor what a dialog opened
 * over it holds. Null while a part still loading stands before it, or when there is none.
 */
export function seguinteDe(depois: Element): HTMLElement | null {
  const caixa = depois.closest('[role=dialog]') ?? depois.closest('main') ?? document.body;
  const espera = caixa.matches('[role=dialog]') ? caixa : null;
  for (const e of caixa.querySelectorAll<HTMLElement>(`${CAMPOS}, button, ${CARREGANDO}`)) {
    if (depois.contains(e)) continue;
    if (!(depois.compareDocumentPosition(e) & Node.DOCUMENT_POSITION_FOLLOWING)) continue;
    if (e.closest('[role=dialog]') !== espera || e.closest('.modal-rodape')) continue;
    if (e.matches(CARREGANDO)) return null;
    if (focavel(e)) return doGrupo(e);
  }
  return null;
}

/**
 * After a pick in `depois`: the control that follows it takes the focus (`seguinteDe`), once
 * drawn, a part still loading in between waited for. Answers the function that stops waiting.
 */
export function focarSeguinte(depois: Element): () => void {
  const caixa = depois.closest('[role=dialog]') ?? depois.closest('main') ?? document.body;
  const espera = caixa.matches('[role=dialog]') ? caixa : null;
  return vigiar(caixa, espera, () => seguinteDe(depois));
}

/**
 * A dialog that closes with the focus inside it (or already fallen to the page's body, a button
 * that was disabled while its call ran) hands it back to where it was when the dialog opened: the
 * search that picked, the button that opened it. When that is gone, the dialog beneath, if any,
 * keeps it. A focus the closing moved elsewhere on purpose stays there.
 */
export function devolverFoco(fundo: Element, antes: Element | null): void {
  const a = document.activeElement;
  if (a && a !== document.body && !fundo.contains(a)) return;
  if (
    antes instanceof HTMLElement &&
    antes.isConnected &&
    !fundo.contains(antes) &&
    focavel(antes)
  ) {
    antes.focus();
    if (document.activeElement === antes) return;
  }
  const abaixo = [...document.querySelectorAll<HTMLElement>('.modal-fundo [role=dialog]')].filter(
    (d) => !fundo.contains(d),
  );
  abaixo[abaixo.length - 1]?.focus();
}
