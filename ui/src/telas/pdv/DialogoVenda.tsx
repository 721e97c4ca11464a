// One sale of the list: its receipt, printed again, and its cancellation.
import {useState} from 'preact/hooks';

import {Campo, DialogoFormulario, Modal, RodapeDialogo} from '../../componentes';
import {AreaImpressao, imprimir} from '../../componentes/impressao';
import {dataHoraBr} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {type Escritas, type Venda, maximosComandos} from '../../ponte';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarFoco} from '../../ganchos/usarFoco';
import {ComprovanteVenda} from './ComprovanteVenda';

export function DialogoVenda({
  venda,
  aoCancelar,
  aoFechar,
}: {
  venda: Venda;
  /** After the sale was canceled: read it and the list again. */
  aoCancelar: () => void;
  aoFechar: () => void;
}) {
  const {sessao} = usarPrincipal();
  const [cancelando, setCancelando] = useState(false);
  const podeCancelar = venda.status === 'finalizada' && sessao.perfil !== 'tecnico';

  return (
    <>
      <Modal
        titulo={`Venda nº ${venda.numero}`}
        aoFechar={aoFechar}
        rodape={
          <RodapeDialogo
            esquerda={
              podeCancelar && (
                <button type="button" class="btn perigo" onClick={() => setCancelando(true)}>
                  Cancelar venda
                </button>
              )
            }
            acoes={
              <button type="button" class="btn" onClick={imprimir}>
                Imprimir cupom
              </button>
            }
            fechar="Fechar"
            fecharPrincipal
            aoFechar={aoFechar}
          />
        }
      >
        {venda.status === 'cancelada' && (
          <div class="erro">
            Cancelada em {dataHoraBr(venda.cancelado_em)}: {venda.motivo_cancel}
          </div>
        )}
        <div class="previa-papel pdv-previa">
          <ComprovanteVenda venda={venda} />
        </div>
        <AreaImpressao formato="cupom">
          <ComprovanteVenda venda={venda} />
        </AreaImpressao>
      </Modal>
      {cancelando && (
        <CancelarVenda
          aoConfirmar={async (c, motivo) => {
            await c.vendaCancelar(venda.id, motivo);
            aoCancelar();
          }}
          aoFechar={() => setCancelando(false)}
        />
      )}
    </>
  );
}

/**
 * The confirmation with its reason, empty each time it opens; the command checks the reason and
 * its refusal stays in the dialog. Enter in the reason confirms.
 */
function CancelarVenda({
  aoConfirmar,
  aoFechar,
}: {
  aoConfirmar: (c: Escritas, motivo: string) => Promise<void>;
  aoFechar: () => void;
}) {
  const [motivo, setMotivo] = useState('');
  const foco = usarFoco<HTMLInputElement>();
  const cancelar = usarAcao(async (c) => {
    await aoConfirmar(c, motivo);
    aoFechar();
  });
  return (
    <DialogoFormulario
      titulo="Cancelar venda"
      acao={cancelar}
      perigo
      rotulo="Cancelar venda"
      fechar="Voltar"
      aoFechar={aoFechar}
    >
      <p>Os itens voltam ao estoque e os pagamentos saem do caixa. Isto não pode ser desfeito.</p>
      <Campo rotulo="Motivo *">
        <input
          type="text"
          maxLength={maximosComandos.venda_cancelar.motivo}
          value={motivo}
          ref={foco}
          onInput={(e) => setMotivo(e.currentTarget.value)}
        />
      </Campo>
    </DialogoFormulario>
  );
}
