// Small pieces of the sale's forms.
import {CampoInteiro} from '../../componentes';

/**
 * A quantity: what is typed stays as typed while the field has the focus, and a value below 1
 * becomes 1 when it leaves it (so that clearing the field to type another number works).
 */
export function CampoQuantidade({valor, aoMudar}: {valor: number; aoMudar: (n: number) => void}) {
  return (
    <span class="pdv-qtd" onFocusOut={() => valor < 1 && aoMudar(1)}>
      <CampoInteiro valor={valor} min={1} aoMudar={aoMudar} />
    </span>
  );
}
