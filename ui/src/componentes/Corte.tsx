// A text of a table column that may give up width: cut with "…", kept whole in its title. What
// follows it (a tag, say) stays whole beside it.
import type {ComponentChildren} from 'preact';

export interface PropsCorte {
  texto: string;
  /** Drawn in bold. */
  forte?: boolean;
  classe?: string;
  /** Wraps at its spaces over two lines before it is cut (a cell beside two-line cells). */
  duasLinhas?: boolean;
  children?: ComponentChildren;
}

export function Corte({texto, forte, classe, duasLinhas, children}: PropsCorte) {
  const Texto = forte ? 'b' : 'span';
  const classes = ['corte', duasLinhas ? 'duas-linhas' : '', classe ?? ''].filter(Boolean);
  return (
    <span class={classes.join(' ')} title={texto}>
      <Texto>{texto}</Texto>
      {/* Not drawn between the grid's items, but read between the text and what follows it. */}
      {children && ' '}
      {children}
    </span>
  );
}
