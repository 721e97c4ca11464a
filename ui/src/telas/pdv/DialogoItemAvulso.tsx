// A line outside the catalogue: it never moves stock.
import {useState} from 'preact/hooks';

import {Campo, CampoDinheiro, DialogoFormulario} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {type Centavos, maximos} from '../../ponte';
import {usarFoco} from '../../ganchos/usarFoco';
import {CampoQuantidade} from './campos';

export interface ItemAvulso {
  descricao: string;
  qtd: number;
  valor_unit: Centavos;
}

export function DialogoItemAvulso({
  aoAdicionar,
  aoFechar,
}: {
  aoAdicionar: (item: ItemAvulso) => void;
  aoFechar: () => void;
}) {
  const [descricao, setDescricao] = useState('');
  const [qtd, setQtd] = useState(1);
  const [valor, setValor] = useState(0);
  const vazio = descricao.trim() === '';
  const foco = usarFoco<HTMLInputElement>();
  const adicionar = usarAcao(async () =>
    aoAdicionar({descricao, qtd: Math.max(1, qtd), valor_unit: valor}),
  );

  return (
    <DialogoFormulario
      titulo="Item avulso"
      acao={adicionar}
      rotulo="Adicionar"
      desativado={vazio}
      aoFechar={aoFechar}
    >
      <Campo rotulo="Descrição">
        <input
          type="text"
          maxLength={maximos.ItemVendaIn.descricao}
          placeholder="Ex.: instalação de película"
          value={descricao}
          ref={foco}
          onInput={(e) => setDescricao(e.currentTarget.value)}
        />
      </Campo>
      <div class="grade g2">
        <Campo rotulo="Quantidade">
          <CampoQuantidade valor={qtd} aoMudar={setQtd} />
        </Campo>
        <Campo rotulo="Valor unitário">
          <CampoDinheiro valor={valor} aoMudar={setValor} />
        </Campo>
      </div>
      <div class="pequeno suave">
        Item avulso não mexe no estoque. Para peças, cadastre no Catálogo.
      </div>
    </DialogoFormulario>
  );
}
