import {createContext} from 'preact';
import {useContext} from 'preact/hooks';

import type {Duvidas} from './duvidas';

/** The root's: absent (a page without the root, the test page) no key is held. */
export const ContextoDuvidas = createContext<Duvidas | null>(null);

export function usarDuvidas(): Duvidas | null {
  return useContext(ContextoDuvidas);
}
