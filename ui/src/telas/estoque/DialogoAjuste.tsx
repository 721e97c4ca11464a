import {useState} from 'preact/hooks';

import {Abas, Campo, CampoInteiro, DialogoFormulario} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {type ItemCatalogo, maximosComandos} from '../../ponte';

type Sentido = 'tirar' | 'somar';

const SENTIDOS: {id: Sentido; rotulo: string}[] = [
  {id: 'tirar', rotulo: 'Tirar do estoque'},
  {id: 'somar', rotulo: 'Somar ao estoque'},
];

/** A manual adjustment with its reason; the quantity is sent as typed, signed by the direction. */
export function DialogoAjuste({
  item,
  aoFechar,
  aoGravar,
}: {
  item: ItemCatalogo;
  aoFechar: () => void;
  aoGravar: () => void;
}) {
  const [sentido, setSentido] = useState<Sentido>('tirar');
  const [qtd, setQtd] = useState(1);
  const [motivo, setMotivo] = useState('');
  const assinada = sentido === 'somar' ? qtd : -qtd;
  const gravar = usarAcao(async (c) => {
    await c.estoqueAjustar(item.id, assinada, motivo);
    aoGravar();
  });
  return (
    <DialogoFormulario
      titulo={`Ajustar estoque: ${item.nome}`}
      acao={gravar}
      aoFechar={aoFechar}
      rotulo="Gravar ajuste"
    >
      <div>
        Saldo físico hoje: <b>{item.fisico}</b>. Depois do ajuste: <b>{item.fisico + assinada}</b>.
      </div>
      <div>
        <Abas opcoes={SENTIDOS} valor={sentido} aoMudar={setSentido} rotulo="Sentido do ajuste" />
      </div>
      <Campo rotulo="Quantidade">
        <CampoInteiro valor={qtd} aoMudar={setQtd} min={1} autoFocus />
      </Campo>
      <Campo rotulo="Motivo *">
        <input
          maxLength={maximosComandos.estoque_ajustar.motivo}
          placeholder="Ex.: peça com defeito, quebrou na instalação, achada no depósito"
          value={motivo}
          onInput={(e) => setMotivo(e.currentTarget.value)}
        />
      </Campo>
      <div class="pequeno suave">Para contar todo o estoque de uma vez, use a aba Inventário.</div>
    </DialogoFormulario>
  );
}
