import type {ComponentChildren} from 'preact';

export interface PropsCampo {
  rotulo: ComponentChildren;
  dica?: ComponentChildren;
  /** `invalido` turns the control's border and the hint red. */
  classe?: string;
  children?: ComponentChildren;
}

export function Campo({rotulo, dica, classe, children}: PropsCampo) {
  return (
    <div class={classe ? `campo ${classe}` : 'campo'}>
      <label>
        <span class="campo-rotulo">{rotulo}</span>
        {children}
      </label>
      {dica !== undefined && dica !== '' && <span class="campo-dica">{dica}</span>}
    </div>
  );
}
