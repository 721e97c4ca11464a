// A screen's home: the field the clerk goes back to (the counter's search, where the next scan
// lands). An action never leaves the keyboard on the page's body: when what had the focus goes
// (a line's "×", a message closed, a form that is done) or falls off (a button disabled while its
// call runs), the screen's home takes it. A screen whose every click ends at its home (a scanner
// screen: keys typed on a button are lost, and Enter would press it again) says so with
// `VOLTA_CASA` on its box: there a pointer's click on a button, and a dialog closed, also end at
// its home.
import {focoAguardado} from './foco';

/** On the home field, or on a box whose first field is the home. */
export const CASA = 'data-casa';
/** On a screen's box: after a click on one of its buttons the focus goes home. */
export const VOLTA_CASA = 'data-volta-casa';

const CAMPOS = 'input:not([type=hidden]), select, textarea';
/** How long a button disabled while its call runs is waited for before the home takes the focus. */
const ESPERA_DESATIVADO_MS = 3000;

function visivel(e: HTMLElement): boolean {
  return !(e as HTMLInputElement).disabled && e.getClientRects().length > 0;
}

const emDialogo = (e: Element) => !!e.closest('.modal-fundo');

/** The first field inside `caixa` (or `caixa` itself) that can take the focus now. */
function campoEm(caixa: HTMLElement): HTMLElement | null {
  if (caixa.matches(CAMPOS)) return visivel(caixa) ? caixa : null;
  return [...caixa.querySelectorAll<HTMLElement>(CAMPOS)].find((e) => visivel(e)) ?? null;
}

/**
 * The home of what `area` shows: its `[data-casa]` field, else its first field, else the area
 * itself (it can hold the focus: keys then reach no control, but Tab goes on from the screen).
 */
export function casaDe(area: HTMLElement): HTMLElement {
  for (const c of area.querySelectorAll<HTMLElement>(`[${CASA}]`)) {
    const campo = !emDialogo(c) && campoEm(c);
    if (campo) return campo;
  }
  const primeiro = [...area.querySelectorAll<HTMLElement>(CAMPOS)].find(
    (e) => !emDialogo(e) && visivel(e) && !(e as HTMLInputElement).readOnly,
  );
  return primeiro ?? area;
}

/** The focus to the home of the screen around `dentro` (its `main`), and the field answered. */
export function focarCasa(dentro: Element): HTMLElement | null {
  const area = dentro.closest<HTMLElement>('main') ?? document.querySelector<HTMLElement>('main');
  if (!area) return null;
  const casa = casaDe(area);
  // Where the clerk looks stays: the field takes the keys without the screen moving to it.
  casa.focus({preventScroll: true});
  return casa;
}

const haDialogo = () => !!document.querySelector('.modal-fundo');

/**
 * Watches `area` (the shell's screen area): a focus that falls to the page's body while no dialog
 * is open goes to the screen's home; in a `VOLTA_CASA` box a pointer's click on a button, and a
 * dialog closed, end there too. Answers the function that stops it.
 */
export function vigiarCasa(area: HTMLElement): () => void {
  if (!area.hasAttribute('tabindex')) area.tabIndex = -1;
  let ultimo: Element | null = null;
  let ultimoVolta = false;
  let pendente = 0;
  let dialogo = haDialogo();
  let parado = false;
  // The focus was found fallen once, and is looked at again.
  let vista = false;
  // Since when the control that had the focus is disabled (0: it is not).
  let desativado = 0;

  const caida = () => {
    const a = document.activeElement;
    return !a || a === document.body || !!(a as HTMLInputElement).disabled;
  };
  const conferir = () => {
    pendente = 0;
    if (parado) return;
    // A dialog or a pick places the focus itself once its field is drawn; a screen whose action
    // runs (its part marked busy) places it when the action is over. Looked at again then.
    if (focoAguardado() || area.querySelector('[aria-busy=true]')) return;
    const aberto = haDialogo();
    const fechou = dialogo && !aberto;
    dialogo = aberto;
    if (aberto) return;
    const a = document.activeElement;
    if (caida()) {
      // Looked at once more a frame later: effects drawn in the same frame as this check (a
      // pick's, which hands the focus on) run after it.
      if (!vista) {
        vista = true;
        agendar();
        return;
      }
      vista = false;
      // Only what this area showed: the login or a blocking notice hold their own focus.
      if (ultimo?.isConnected && !area.contains(ultimo)) return;
      // A button disabled while its call runs gets it back once it can take it again (Enter then
      // does what it did before), waited for a while: one that stays disabled gives way.
      if (ultimo instanceof HTMLElement && ultimo.isConnected && !ultimo.closest('.modal-fundo')) {
        if ((ultimo as HTMLButtonElement).disabled) {
          desativado ||= performance.now();
          if (performance.now() - desativado < ESPERA_DESATIVADO_MS) {
            window.setTimeout(agendar, 200);
            return;
          }
        } else if (ultimo.getClientRects().length > 0) {
          ultimo.focus({preventScroll: true});
          if (document.activeElement === ultimo) return;
        }
      }
      focarCasa(area);
      return;
    }
    vista = false;
    desativado = 0;
    // A dialog closed hands the focus back to the button that opened it: a scan typed there
    // would be lost.
    if (fechou && a instanceof HTMLButtonElement && a.closest(`[${VOLTA_CASA}]`)) focarCasa(a);
  };
  // Once the change is drawn and its effects have run (a pick's own effect hands the focus on):
  // after the next frame, as the effects are.
  const agendar = () => {
    if (pendente) return;
    pendente = -1;
    requestAnimationFrame(() => {
      pendente = window.setTimeout(conferir, 0);
    });
  };
  const observador = new MutationObserver(() => {
    // On a scanner screen, a button gone with its own action (a line's "×"): no Tab nor pick is
    // on its way, so the home takes the focus now, before a key typed next.
    const foi = ultimo instanceof HTMLButtonElement && !ultimo.isConnected;
    if (foi && ultimoVolta && caida() && !haDialogo()) {
      ultimo = null;
      focarCasa(area);
    }
    agendar();
  });
  observador.observe(area, {childList: true, subtree: true, attributes: true});
  const aoFocar = (e: FocusEvent) => {
    ultimo = e.target as Element;
    ultimoVolta = !!ultimo.closest(`[${VOLTA_CASA}]`);
  };
  // Looked at once the events of the change are over: while the focus moves from one field to the
  // next the page's body holds it for a moment.
  const aoSair = () => agendar();
  // Where the pointer went down: its button may be gone by the click (a line's "×").
  let voltaAoClicar = false;
  const aoApertar = (e: PointerEvent) => {
    voltaAoClicar = !!(e.target as Element).closest(`[${VOLTA_CASA}]`) && !haDialogo();
  };
  // After the click's own handler and its drawing (both done before the event reaches here). A
  // click between the controls of such a box ends there as well; a pick in a list hands the focus
  // on by itself.
  const aoClicar = (e: MouseEvent) => {
    if (e.detail === 0 || !voltaAoClicar || haDialogo()) return;
    const alvo = e.target as Element;
    if (alvo.closest('[role=option]')) return;
    // The button's action put the focus on a field of its choice ("Trocar": the search).
    const a = document.activeElement;
    if (a instanceof HTMLElement && a.isConnected && a.matches(CAMPOS) && !a.contains(alvo)) {
      return;
    }
    if (alvo.isConnected && !alvo.closest('button') && alvo.closest(`${CAMPOS}, a, label`)) return;
    focarCasa(area);
  };
  document.addEventListener('focusin', aoFocar);
  document.addEventListener('focusout', aoSair);
  area.addEventListener('pointerdown', aoApertar, true);
  area.addEventListener('click', aoClicar);
  return () => {
    parado = true;
    observador.disconnect();
    if (pendente > 0) clearTimeout(pendente);
    document.removeEventListener('focusin', aoFocar);
    document.removeEventListener('focusout', aoSair);
    area.removeEventListener('pointerdown', aoApertar, true);
    area.removeEventListener('click', aoClicar);
  };
}
