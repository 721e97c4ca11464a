import {useState} from 'preact/hooks';

import {Campo, CampoDinheiro, DialogoFormulario} from '../../../componentes';
import {dinheiro} from '../../../formatos';
import {usarAcao} from '../../../ganchos/usarAcao';
import {type OsDetalhe, maximosComandos} from '../../../ponte';

/**
 * The estimate refused: the order goes to the return without repair, with an optional fee. The
 * refusal is the detail's action: its failure is in `erro`.
 */
export function DialogoRecusa(p: {
  os: OsDetalhe;
  erro: string;
  aoFechar: () => void;
  aoConfirmar: (taxa: number, motivo: string) => Promise<void>;
}) {
  const [motivo, setMotivo] = useState('');
  const [cobrar, setCobrar] = useState(false);
  const [taxa, setTaxa] = useState(0);
  const confirmar = usarAcao(() => p.aoConfirmar(cobrar ? taxa : 0, motivo));
  return (
    <DialogoFormulario
      titulo="Orçamento não aprovado"
      fechar="Voltar"
      rotulo="Confirmar"
      perigo
      acao={{rodar: confirmar.rodar, rodando: confirmar.rodando, erro: confirmar.erro || p.erro}}
      aoFechar={p.aoFechar}
    >
      <p>
        A OS vai para <b>Devolução sem reparo</b>. O orçamento de{' '}
        {dinheiro(p.os.subtotal - p.os.desconto)} deixa de ser cobrado e as peças reservadas voltam
        ao estoque. Ao devolver o aparelho, a OS é encerrada.
      </p>
      <Campo rotulo="Motivo (opcional)">
        <input
          maxLength={maximosComandos.os_recusar.motivo}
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
    </DialogoFormulario>
  );
}
