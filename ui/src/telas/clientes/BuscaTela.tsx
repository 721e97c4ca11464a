// The search bar under a list screen's heading, focused when the screen opens.
import {CampoBusca} from '../../componentes';
import {focarAoMontar} from '../../ganchos/usarFoco';

export function BuscaTela({
  valor,
  aoMudar,
  placeholder,
  maximo,
}: {
  valor: string;
  aoMudar: (texto: string) => void;
  placeholder: string;
  maximo: number;
}) {
  return (
    <div class="barra-busca" ref={focarAoMontar}>
      <CampoBusca valor={valor} aoMudar={aoMudar} placeholder={placeholder} maximo={maximo} />
    </div>
  );
}
