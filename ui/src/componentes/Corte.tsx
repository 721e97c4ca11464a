// A text of a table column that may give up width: cut with "…", kept whole in its title. What
// follows it (a tag, say) stays whole beside it.
import type {ComponentChildren} from 'preact';

export interface PropsCorte {
  texto: string;
  /** Drawn in bold. */
  forte?: boolean;
  classe?: string;
  children?: ComponentChildren;
}

export function Corte({texto, forte, classe, children}: PropsCorte) {
  const Texto = forte ? 'b' : 'span';
  return (
    <span class={classe ? `corte ${classe}` : 'corte'} title={texto}>
      <Texto>{texto}</Texto>
      {/* Not drawn between the grid's items, but read between the text and what follows it. */}
      {children && ' '}
      {children}
    </span>
  );
}
