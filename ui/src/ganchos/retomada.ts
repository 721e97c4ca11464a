// What the page does once the server answers again, or the user logged in again over a session the
// server ended: the loads that failed meanwhile run again, and an action refused for the session
// runs again with its key. Without Preact: the root owns one and hands it down (usarRetomada).

/** Why the page cannot reach the core's data for now. */
export type Interrupcao = 'servidor' | 'sessao';

export interface Retomada {
  interromper: (i: Interrupcao) => void;
  /** The interruption is over: the actions waiting on the login run, then every listener. */
  retomar: (i: Interrupcao) => void;
  /** The ended session will not be logged into again (the user left for the login screen). */
  abandonar: () => void;
  /** Whether the server is unreachable or the session ended, now. */
  interrompida: () => boolean;
  /**
   * True once the user logged in again over the ended session; false when he left instead, or at
   * once when no session is waiting for its login.
   */
  aguardarLogin: () => Promise<boolean>;
  /** `f` runs each time an interruption ends; answers the undo. */
  assinar: (f: () => void) => () => void;
}

export function criarRetomada(): Retomada {
  const ativas = new Set<Interrupcao>();
  const ouvintes = new Set<() => void>();
  let esperando: ((entrou: boolean) => void)[] = [];
  const soltar = (entrou: boolean) => {
    const fila = esperando;
    esperando = [];
    for (const f of fila) f(entrou);
  };
  return {
    interromper: (i) => {
      ativas.add(i);
    },
    retomar: (i) => {
      ativas.delete(i);
      if (i === 'sessao') soltar(true);
      for (const f of [...ouvintes]) f();
    },
    abandonar: () => {
      ativas.delete('sessao');
      soltar(false);
    },
    interrompida: () => ativas.size > 0,
    aguardarLogin: () =>
      ativas.has('sessao')
        ? new Promise<boolean>((r) => esperando.push(r))
        : Promise.resolve(false),
    assinar: (f) => {
      ouvintes.add(f);
      return () => ouvintes.delete(f);
    },
  };
}
