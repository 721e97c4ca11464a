// The catalogue search box with its list of results under it (see usarBuscaCatalogo).
import type {ComponentChildren} from 'preact';
import {useId} from 'preact/hooks';

import type {ItemCatalogo} from '../../ponte';
import {CampoBusca} from '../CampoBusca';
import {ListaSugestoes, atributosCombo} from '../ListaSugestoes';
import type {usarBuscaCatalogo} from './usarBuscaCatalogo';

export interface PropsBuscaCatalogo {
  b: ReturnType<typeof usarBuscaCatalogo>;
  placeholder: string;
  /** The list's name for assistive technology. */
  rotulo: string;
  aoEscolher: (item: ItemCatalogo) => void;
  aoEnter: (texto: string) => void;
  children: (item: ItemCatalogo) => ComponentChildren;
  classe?: string;
}

export function BuscaCatalogo({
  b,
  placeholder,
  rotulo,
  aoEscolher,
  aoEnter,
  children,
  classe,
}: PropsBuscaCatalogo) {
  const id = useId();
  const aberta = b.lista.length > 0;
  return (
    // The arrows reach here from the field.
    <div class={classe} onKeyDown={(e) => b.destaque.tecla(e)}>
      <CampoBusca
        valor={b.busca}
        aoMudar={b.setBusca}
        aoEnter={aoEnter}
        placeholder={placeholder}
        combo={atributosCombo(id, aberta, b.destaque.indice)}
      />
      {aberta && (
        <ListaSugestoes
          id={id}
          rotulo={rotulo}
          itens={b.lista}
          destaque={b.destaque.indice}
          chave={(i) => i.id}
          aoEscolher={aoEscolher}
        >
          {children}
        </ListaSugestoes>
      )}
    </div>
  );
}
