// The request keys the page's screens still hold: an action whose outcome is unknown keeps its key
// so that the clerk's next try on the same screen is answered by the server, not recorded twice.
// While a screen holds a key, only its own repeat may tell what became of it; once the screen lets
// it go (the cart cleared, the form closed), the terminal asks its server at once. Without Preact:
// the root owns one and hands it down (usarDuvidas).
import type {ChaveAcao} from '../ponte';

export interface Duvidas {
  /** A screen holds the key from now on (again and again: once is enough). */
  reter: (chave: ChaveAcao) => void;
  /** The screen lets the key go: if it is still set, the listeners ask about it now. */
  soltar: (chave: ChaveAcao) => void;
  /** The same, telling nobody: its request is on its way, and its end will tell (`avisar`). */
  largar: (chave: ChaveAcao) => void;
  /** Whether a screen still holds the key. */
  retida: (chave: ChaveAcao) => boolean;
  /** The bases of the keys held and still set: the terminal leaves their writes out. */
  retidas: () => string[];
  /** `f` runs each time a key still set is let go; answers the undo. */
  assinar: (f: () => void) => () => void;
  /** Runs the listeners: a key let go while its request was on its way has come back. */
  avisar: () => void;
  /** The session's screens are gone: no key is held (the next login asks about them all). */
  largarTodas: () => void;
}

export function criarDuvidas(): Duvidas {
  const chaves = new Set<ChaveAcao>();
  const ouvintes = new Set<() => void>();
  const avisar = () => {
    for (const f of [...ouvintes]) f();
  };
  return {
    reter: (c) => {
      chaves.add(c);
    },
    soltar: (c) => {
      chaves.delete(c);
      if (c.base !== null) avisar();
    },
    largar: (c) => {
      chaves.delete(c);
    },
    retida: (c) => chaves.has(c),
    retidas: () => [...chaves].flatMap((c) => (c.base === null ? [] : [c.base])),
    assinar: (f) => {
      ouvintes.add(f);
      return () => ouvintes.delete(f);
    },
    avisar,
    largarTodas: () => chaves.clear(),
  };
}
