// When the clerk has seen an outcome drawn on screen. Drawn is not seen: a clerk turned to the
// customer has not read "Venda nº 8 concluída" because the page painted it, and a program killed
// then must tell that sale at its next start. An outcome counts as seen once the clerk acts in the
// window after it was drawn (a key, a click), or once it has stood drawn for `LEITURA_MS` of the
// window being visible. No DOM here: times come in, the bases seen go out.

/**
 * How long a drawn outcome must stand in a visible window, with no key or click, before it counts
 * as read. A person reads a short sentence such as "Venda nº 128 concluída" in about a second once
 * his eyes are on it; the rest is the time to look back at the screen while handing over goods or
 * change. Five seconds covers that glance; an outcome told again after a restart is the lesser
 * fault, so the time errs long.
 */
export const LEITURA_MS = 5000;

export interface Vistas {
  /** These bases' outcome is drawn at `agora`. */
  desenhadas(bases: readonly string[], agora: number): void;
  /** The clerk acted at `instante` (the event's time): answers the bases seen by it. */
  entrada(instante: number): string[];
  /** The window became visible or hidden at `agora`. */
  visibilidade(visivel: boolean, agora: number): void;
  /** The bases that have stood visible for the reading time by `agora`, now seen. */
  vencidas(agora: number): string[];
  /** In how many ms the next one falls due while the window stays visible (null: none, or hidden). */
  proximoPrazo(agora: number): number | null;
  /** How many are drawn and not yet seen. */
  readonly pendentes: number;
}

export function criarVistas(visivel: boolean, agora: number, leitura = LEITURA_MS): Vistas {
  // The time the window has been visible since creation, as a clock that stops while it is hidden.
  let acumulado = 0;
  let visivelDesde: number | null = visivel ? agora : null;
  const relogio = (t: number) => acumulado + (visivelDesde === null ? 0 : t - visivelDesde);
  // Each base drawn and not yet seen: when it was drawn, and the visible clock then.
  const aVer = new Map<string, {desenhada: number; marca: number}>();

  const tirar = (pred: (v: {desenhada: number; marca: number}) => boolean): string[] => {
    const vistas: string[] = [];
    for (const [base, v] of aVer) {
      if (pred(v)) {
        vistas.push(base);
        aVer.delete(base);
      }
    }
    return vistas;
  };

  return {
    desenhadas(bases, t) {
      // Drawn again (a dialog drawn twice), it keeps its first drawing: the time runs on.
      for (const b of bases) if (!aVer.has(b)) aVer.set(b, {desenhada: t, marca: relogio(t)});
    },
    // An input that happened before the drawing, though handled after it, saw nothing.
    entrada: (instante) => tirar((v) => instante >= v.desenhada),
    visibilidade(v, t) {
      if (v && visivelDesde === null) visivelDesde = t;
      else if (!v && visivelDesde !== null) {
        acumulado = relogio(t);
        visivelDesde = null;
      }
    },
    vencidas(t) {
      const r = relogio(t);
      return tirar((v) => r - v.marca >= leitura);
    },
    proximoPrazo(t) {
      if (visivelDesde === null || !aVer.size) return null;
      const r = relogio(t);
      let menor = Infinity;
      for (const v of aVer.values()) menor = Math.min(menor, v.marca + leitura - r);
      return Math.max(0, menor);
    },
    get pendentes() {
      return aVer.size;
    },
  };
}
