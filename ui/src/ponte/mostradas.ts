// The writes whose outcome the clerk has seen. The program keeps an answered write noted until the
// page says its outcome was seen, so that a program stopped before the clerk saw it tells it at its
// next start; the root says so at once (`rede.mostradas`). An outcome is seen once drawn and then
// acted after, or read for a while in a visible window (`vistas.ts`).
import {type Vistas, criarVistas} from './vistas';

type Ouvinte = () => void;

/** The window's part the seen outcomes need: its inputs, and whether it is visible. */
export interface Janela {
  alvo: EventTarget;
  documento: EventTarget & {visibilityState: string};
}

const fila: string[] = [];
const ouvintes = new Set<Ouvinte>();
// The inputs that show the clerk is at the screen: a key, a press of the mouse or a finger, a click
// (also one made by a key on a button).
const ENTRADAS = ['keydown', 'pointerdown', 'mousedown', 'click'] as const;

const agora = () => performance.now();
let janela: Janela | null = null;
const visivel = () => janela?.documento.visibilityState !== 'hidden';
const vistas: Vistas = criarVistas(true, agora());
let prazo: ReturnType<typeof setTimeout> | null = null;

/** Runs `f` once what is drawn now is on screen (after the next frame). */
export function depoisDePintar(f: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(f, 0));
  else setTimeout(f, 0);
}

function vistos(bases: string[]): void {
  if (!bases.length) return;
  fila.push(...bases);
  for (const f of [...ouvintes]) f();
}

// The next outcome's reading time, while the window is visible.
function programar(): void {
  if (prazo !== null) clearTimeout(prazo);
  prazo = null;
  const falta = vistas.proximoPrazo(agora());
  if (falta === null) return;
  prazo = setTimeout(() => {
    prazo = null;
    vistos(vistas.vencidas(agora()));
    programar();
  }, falta + 1);
}

export const mostradas = {
  /**
   * The outcome of the writes under these key bases is being drawn: once on screen it waits for
   * the clerk (`vistas.ts`).
   */
  desenhar(...bases: string[]): void {
    if (!bases.length) return;
    depoisDePintar(() => {
      vistas.desenhadas(bases, agora());
      programar();
    });
  },
  /** The bases seen since the last call, for the next question. */
  tirar(): string[] {
    return fila.splice(0);
  },
  /** `f` runs each time one is seen; answers the undo. */
  ouvir(f: Ouvinte): () => void {
    ouvintes.add(f);
    return () => ouvintes.delete(f);
  },
  /**
   * Watches the window's inputs and visibility (the root does it once); answers the undo.
   */
  ligar(j: Janela): () => void {
    janela = j;
    vistas.visibilidade(visivel(), agora());
    const aoAgir = (e: Event) => vistos(vistas.entrada(e.timeStamp));
    const aoMudar = () => {
      const t = agora();
      vistas.visibilidade(visivel(), t);
      vistos(vistas.vencidas(t));
      programar();
    };
    for (const tipo of ENTRADAS) j.alvo.addEventListener(tipo, aoAgir, {capture: true});
    j.documento.addEventListener('visibilitychange', aoMudar);
    programar();
    return () => {
      for (const tipo of ENTRADAS) j.alvo.removeEventListener(tipo, aoAgir, {capture: true});
      j.documento.removeEventListener('visibilitychange', aoMudar);
      if (janela === j) janela = null;
    };
  },
};
