import type {ComponentType} from 'preact';
import {useState} from 'preact/hooks';

import {TelaIniciado} from './telas/entrada/TelaIniciado';

/** The screens the root can show, by id. */
export type IdTela = 'iniciado';

export interface PropsTela {
  irPara: (tela: IdTela) => void;
}

const TELAS: Record<IdTela, ComponentType<PropsTela>> = {
  iniciado: TelaIniciado,
};

export function Raiz() {
  const [tela, setTela] = useState<IdTela>('iniciado');
  const Tela = TELAS[tela] ?? TELAS.iniciado;
  return <Tela irPara={setTela} />;
}
