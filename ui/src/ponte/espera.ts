// Calls that keep the page waiting. A terminal's call travels to its server, which may hang for up
// to the forwarding's time-out (30 s) before it fails: the page says it is waiting instead of
// leaving a greyed-out button alone.

/** How long a call runs before the page says it is waiting. */
export const ESPERA_MS = 2_000;

/** The desktop services' calls wait on the person (a file dialog), not on the core. */
const PREFIXO_PLUGIN = 'plugin_';

type Ouvinte = (esperando: boolean) => void;

export interface Espera {
  /** Follows one call until it settles; answers the same promise. */
  acompanhar: <T>(nome: string, chamada: Promise<T>) => Promise<T>;
  /** Told true when a call passes `ESPERA_MS`, false when no such call is left; answers the undo. */
  assinar: (ouvinte: Ouvinte) => () => void;
  /** Whether a call has been waiting `ESPERA_MS` or more now. */
  esperando: () => boolean;
}

/** One page's record of its slow calls; `agendar` stands in for the timers in unit tests. */
export function criarEspera(
  agendar: (f: () => void, ms: number) => () => void = (f, ms) => {
    const t = setTimeout(f, ms);
    return () => clearTimeout(t);
  },
): Espera {
  let lentas = 0;
  const ouvintes = new Set<Ouvinte>();
  const avisar = () => {
    for (const o of [...ouvintes]) o(lentas > 0);
  };

  return {
    acompanhar: (nome, chamada) => {
      if (nome.startsWith(PREFIXO_PLUGIN)) return chamada;
      let lenta = false;
      const cancelar = agendar(() => {
        lenta = true;
        if (++lentas === 1) avisar();
      }, ESPERA_MS);
      const fim = () => {
        cancelar();
        if (lenta && --lentas === 0) avisar();
      };
      chamada.then(fim, fim);
      return chamada;
    },
    assinar: (ouvinte) => {
      ouvintes.add(ouvinte);
      return () => ouvintes.delete(ouvinte);
    },
    esperando: () => lentas > 0,
  };
}

/** The page's own. */
export const espera = criarEspera();
