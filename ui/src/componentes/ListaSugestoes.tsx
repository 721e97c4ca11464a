// A list of suggestions under a field, drawn by the page itself (the engine's own popup of a
// <datalist> may take the next click and keys for itself). The field keeps the focus: the arrows
// move a highlight through the list, Enter takes the highlighted entry and a click takes the one
// clicked.
import type {ComponentChildren} from 'preact';
import {useEffect, useRef, useState} from 'preact/hooks';

export interface Destaque {
  /** The highlighted entry, or null when the arrows have chosen none. */
  indice: number | null;
  /** Moves the highlight on the arrows; answers whether the key was taken. */
  tecla: (e: KeyboardEvent) => boolean;
  limpar: () => void;
  /** Highlights the first entry (a list opened by Down). */
  primeiro: () => void;
}

/**
 * The highlight over a list of `quantos` entries. It starts over (none) whenever `chave` changes:
 * a new text, a new list.
 */
export function usarDestaque(quantos: number, chave: unknown): Destaque {
  const [indice, setIndice] = useState<number | null>(null);
  useEffect(() => setIndice(null), [chave]);
  const atual = indice !== null && indice < quantos ? indice : null;
  return {
    indice: atual,
    limpar: () => setIndice(null),
    primeiro: () => setIndice(0),
    tecla: (e) => {
      if (quantos === 0 || (e.key !== 'ArrowDown' && e.key !== 'ArrowUp')) return false;
      e.preventDefault();
      if (e.key === 'ArrowDown') setIndice(atual === null ? 0 : Math.min(quantos - 1, atual + 1));
      // Up from the first entry leaves the list: Enter then acts on the text again.
      else setIndice(atual === null ? quantos - 1 : atual === 0 ? null : atual - 1);
      return true;
    },
  };
}

/** The id of entry `i` of the list `id`, for the field's aria-activedescendant. */
export const idOpcao = (id: string, i: number) => `${id}-${i}`;

export interface PropsListaSugestoes<T> {
  id: string;
  rotulo: string;
  itens: readonly T[];
  destaque: number | null;
  chave: (item: T) => string | number;
  aoEscolher: (item: T) => void;
  children: (item: T) => ComponentChildren;
  classe?: string;
}

export function ListaSugestoes<T>({
  id,
  rotulo,
  itens,
  destaque,
  chave,
  aoEscolher,
  children,
  classe,
}: PropsListaSugestoes<T>) {
  const lista = useRef<HTMLUListElement>(null);
  useEffect(() => {
    if (destaque === null) return;
    lista.current?.children[destaque]?.scrollIntoView({block: 'nearest'});
  }, [destaque]);
  return (
    <ul
      ref={lista}
      id={id}
      class={classe ? `lista-sugestoes ${classe}` : 'lista-sugestoes'}
      role="listbox"
      aria-label={rotulo}
    >
      {itens.map((item, i) => (
        <li
          key={chave(item)}
          id={idOpcao(id, i)}
          role="option"
          aria-selected={i === destaque}
          class={i === destaque ? 'destacada' : undefined}
          // The field keeps the focus (and its list) until the click has chosen.
          onMouseDown={(e) => e.preventDefault()}
          onClick={() => aoEscolher(item)}
        >
          {children(item)}
        </li>
      ))}
    </ul>
  );
}

/** What a field over a suggestion list tells assistive technology. */
export function atributosCombo(id: string, aberta: boolean, destaque: number | null) {
  return {
    role: 'combobox',
    'aria-autocomplete': 'list',
    'aria-controls': id,
    'aria-expanded': aberta,
    'aria-activedescendant': aberta && destaque !== null ? idOpcao(id, destaque) : undefined,
  } as const;
}
