// A row of the roll: what it is, and its value at the right when it has one (impressao.css).
import type {ComponentChildren} from 'preact';

import {recebidoETroco, separarFim} from './cupom';

export function LinhaCupom({
  valor,
  forte,
  sub,
  children,
}: {
  valor?: ComponentChildren;
  forte?: boolean;
  /** A row that details the one above it, set in. */
  sub?: boolean;
  children: ComponentChildren;
}) {
  const classe = ['linha-cupom', forte && 'forte', sub && 'sub'].filter(Boolean).join(' ');
  return (
    <div class={classe}>
      <span>{children}</span>
      {valor !== undefined && <span class="direita">{valor}</span>}
    </div>
  );
}

/** A roll line's text whose last words stay together on its last line, beside the value. */
export function TextoCupom({texto}: {texto: string}) {
  const [inicio, fim] = separarFim(texto);
  return (
    <>
      {inicio}
      <span class="fim-cupom">{fim}</span>
    </>
  );
}

/** The rows under a payment in cash: what was handed over and the change. */
export function LinhasTroco({pagamento}: {pagamento: Parameters<typeof recebidoETroco>[0]}) {
  return (
    <>
      {recebidoETroco(pagamento).map((l) => (
        <LinhaCupom key={l.rotulo} valor={l.valor} sub>
          {l.rotulo}
        </LinhaCupom>
      ))}
    </>
  );
}
