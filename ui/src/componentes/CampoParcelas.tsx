import {erroParcelas} from '../formatos';
import {Campo} from './Campo';
import {CampoInteiro} from './CampoInteiro';

/**
 * "Parcelas": the count as typed. One outside 1 to 60 is not changed into another behind the
 * clerk's back: the field says so, and the form that sends it refuses it with the same text.
 */
export function CampoParcelas({valor, aoMudar}: {valor: number; aoMudar: (n: number) => void}) {
  const erro = erroParcelas(valor);
  return (
    <Campo rotulo="Parcelas" classe={erro ? 'invalido' : undefined} dica={erro}>
      <CampoInteiro valor={valor} min={1} aoMudar={aoMudar} />
    </Campo>
  );
}
