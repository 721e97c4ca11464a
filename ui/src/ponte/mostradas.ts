// The writes whose answer the clerk has seen. The program keeps an answered write noted until the
// page says its outcome is on screen, so that a program stopped between the answer and the screen
// tells it at its next start; the root says so at once (`rede.mostradas`).
type Ouvinte = () => void;

const fila: string[] = [];
const ouvintes = new Set<Ouvinte>();

/** Runs `f` once what is drawn now is on screen (after the next frame). */
export function depoisDePintar(f: () => void): void {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(f, 0));
  else setTimeout(f, 0);
}

export const mostradas = {
  /** The outcome of the writes under these key bases is on screen. */
  anotar(...bases: string[]): void {
    if (!bases.length) return;
    fila.push(...bases);
    for (const f of [...ouvintes]) f();
  },
  /** The bases noted since the last call, for the next question. */
  tirar(): string[] {
    return fila.splice(0);
  },
  /** `f` runs each time one is noted; answers the undo. */
  ouvir(f: Ouvinte): () => void {
    ouvintes.add(f);
    return () => ouvintes.delete(f);
  },
};
