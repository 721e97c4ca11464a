import {createContext} from 'preact';
import {useContext} from 'preact/hooks';

import type {Empresa, Id, Sessao} from '../ponte';

/** What every screen under the main shell shares. */
export interface ValorPrincipal {
  empresa: Empresa;
  mudarEmpresa: (e: Empresa) => void;
  sessao: Sessao;
  /** The logged-in user's record changed (a rename in Usuários): the shell follows it. */
  mudarSessao: (s: Sessao) => void;
  osAberta: Id | null;
  /** Opens a service order's detail (null closes it and shows the list). */
  abrirOs: (id: Id | null) => void;
  terminal: boolean;
}

export const ContextoPrincipal = createContext<ValorPrincipal | null>(null);

export function usarPrincipal(): ValorPrincipal {
  const v = useContext(ContextoPrincipal);
  if (!v) throw new Error('usarPrincipal fora da tela principal');
  return v;
}
