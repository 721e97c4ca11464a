// A row of the roll: what it is, and its value at the right when it has one (impressao.css).
import type {ComponentChildren} from 'preact';

export function LinhaCupom({
  valor,
  forte,
  children,
}: {
  valor?: ComponentChildren;
  forte?: boolean;
  children: ComponentChildren;
}) {
  return (
    <div class={forte ? 'linha-cupom forte' : 'linha-cupom'}>
      <span>{children}</span>
      {valor !== undefined && <span class="direita">{valor}</span>}
    </div>
  );
}
