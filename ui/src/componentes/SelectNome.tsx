import type {ComponentChildren, SelectHTMLAttributes} from 'preact';

export interface PropsSelectNome
  extends Omit<SelectHTMLAttributes<HTMLSelectElement>, 'class' | 'title'> {
  /** The text of the option chosen now: the select is as wide as it, up to its row's width. */
  escolhido: string;
  classe?: string;
  children?: ComponentChildren;
}

/**
 * A select of people's or suppliers' names. A select is as wide as its longest option or as its
 * box, so a long name chosen in a narrow one is cut: this one takes the chosen name's width (a
 * hidden copy of it in the select's font sets the box's least width), up to the whole row, where
 * the row wraps. Only a name longer than the row is cut, and its title holds it whole.
 */
export function SelectNome({escolhido, classe, children, ...props}: PropsSelectNome) {
  return (
    <span class={classe ? `select-nome ${classe}` : 'select-nome'}>
      <span class="select-nome-medida" aria-hidden="true">
        {escolhido}
      </span>
      <select {...props} title={escolhido}>
        {children}
      </select>
    </span>
  );
}
