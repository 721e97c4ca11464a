import {useState} from 'preact/hooks';

import {CaixaErro, Campo, CampoDinheiro, Modal, RodapeDialogo} from '../../../componentes';
import {dinheiro} from '../../../formatos';
import type {OsDetalhe} from '../../../ponte';

/** The estimate refused: the order goes to the return without repair, with an optional fee. */
export function DialogoRecusa(p: {
  os: OsDetalhe;
  erro: string;
  aoFechar: () => void;
  aoConfirmar: (taxa: number, motivo: string) => Promise<void>;
}) {
  const [motivo, setMotivo] = useState('');
  const [cobrar, setCobrar] = useState(false);
  const [taxa, setTaxa] = useState(0);
  const [rodando, setRodando] = useState(false);
  const confirmar = async () => {
    setRodando(true);
    try {
      await p.aoConfirmar(cobrar ? taxa : 0, motivo);
    } finally {
      setRodando(false);
    }
  };
  return (
    <Modal
      titulo="Orçamento não aprovado"
      aoFechar={p.aoFechar}
      rodape={
        <RodapeDialogo
          fechar="Voltar"
          rotulo="Confirmar"
          perigo
          desativado={rodando}
          aoConfirmar={confirmar}
          aoFechar={p.aoFechar}
        />
      }
    >
      <div class="formulario">
        <CaixaErro msg={p.erro} />
        <p>
          A OS vai para <b>Devolução sem reparo</b>. O orçamento de{' '}
          {dinheiro(p.os.subtotal - p.os.desconto)} deixa de ser cobrado e as peças reservadas
          voltam ao estoque. Ao devolver o aparelho, a OS é encerrada.
        </p>
        <Campo rotulo="Motivo (opcional)">
          <input
            maxLength={200}
            autoFocus
            placeholder="Ex.: achou caro, vai comprar outro aparelho"
            value={motivo}
            onInput={(e) => setMotivo(e.currentTarget.value)}
          />
        </Campo>
        <label class="marcar">
          <input
            type="checkbox"
            checked={cobrar}
            onChange={(e) => setCobrar(e.currentTarget.checked)}
          />{' '}
          Cobrar taxa de diagnóstico
        </label>
        {cobrar && (
          <Campo rotulo="Valor da taxa">
            <CampoDinheiro valor={taxa} aoMudar={setTaxa} />
          </Campo>
        )}
        <div class="pequeno suave">
          Se o cliente mudar de ideia, volte o status para Em diagnóstico: o orçamento é reaberto.
        </div>
      </div>
    </Modal>
  );
}
