// The search bar under a list screen's heading, focused when the screen opens.
import {CampoBusca} from '../../componentes';
import {focarAoMontar} from '../../ganchos/usarFoco';

export function BuscaTela({
  valor,
  aoMudar,
  placeholder,
}: {
  valor: string;
  aoMudar: (texto: string) => void;
  placeholder: string;
}) {
  return (
    <div class="barra-busca" ref={focarAoMontar}>
      <CampoBusca valor={valor} aoMudar={aoMudar} placeholder={placeholder} />
    </div>
  );
}
