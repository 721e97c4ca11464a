// A search box with its results listed under it (see usarBuscaLista). The field keeps the focus:
// Down and Up move the highlight, Enter goes to `aoEnter`, Escape closes only the list (a dialog
// around stays open) and Down opens it again.
import type {ComponentChildren} from 'preact';
import {useId} from 'preact/hooks';

import {CampoBusca} from './CampoBusca';
import {ListaSugestoes, atributosCombo} from './ListaSugestoes';
import type {BuscaListaEstado} from './usarBuscaLista';

export interface PropsBuscaLista<T> {
  b: BuscaListaEstado<T>;
  placeholder: string;
  /** The list's name for assistive technology. */
  rotulo: string;
  /** The field's own name, where no label names it. */
  rotuloCampo?: string;
  chave: (item: T) => string | number;
  aoEscolher: (item: T) => void;
  /** See CampoBusca's: false when Enter took nothing. */
  aoEnter: (texto: string) => unknown;
  children: (item: T) => ComponentChildren;
  classe?: string;
  /** The list stands in the flow under the field instead of over what follows. */
  emLinha?: boolean;
  autoFocus?: boolean;
  /** The most characters of the search the core takes. */
  maximo: number;
}

export function BuscaLista<T>({
  b,
  placeholder,
  rotulo,
  rotuloCampo,
  chave,
  aoEscolher,
  aoEnter,
  children,
  classe,
  emLinha,
  autoFocus,
  maximo,
}: PropsBuscaLista<T>) {
  const id = useId();
  const aberta = b.lista.length > 0;
  return (
    <div
      class={classe ? `busca-lista ${classe}` : 'busca-lista'}
      onKeyDown={(e) => {
        if (b.destaque.tecla(e)) return;
        if (e.key === 'ArrowDown' && b.escondida) {
          e.preventDefault();
          b.abrir();
        } else if (e.key === 'Escape' && aberta) {
          e.preventDefault();
          e.stopPropagation();
          b.fechar();
        }
      }}
    >
      <CampoBusca
        valor={b.busca}
        aoMudar={b.setBusca}
        aoEnter={aoEnter}
        placeholder={placeholder}
        autoFocus={autoFocus}
        maximo={maximo}
        combo={{...atributosCombo(id, aberta, b.destaque.indice), 'aria-label': rotuloCampo}}
      />
      {aberta && (
        <ListaSugestoes
          id={id}
          rotulo={rotulo}
          itens={b.lista}
          destaque={b.destaque.indice}
          chave={chave}
          aoEscolher={aoEscolher}
          classe={emLinha ? 'em-linha' : undefined}
        >
          {children}
        </ListaSugestoes>
      )}
    </div>
  );
}
