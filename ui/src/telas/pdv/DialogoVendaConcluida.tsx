// The finished sale: its change, its total and the receipt ready to print.
import {CaixaErro, Modal, RodapeDialogo} from '../../componentes';
import {AreaImpressao, imprimir} from '../../componentes/impressao';
import {dinheiro} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Centavos, type Id, cmd} from '../../ponte';
import {ComprovanteVenda} from './ComprovanteVenda';
import {destinoVenda} from './venda';

export function DialogoVendaConcluida({
  id,
  troco,
  aoFechar,
}: {
  id: Id;
  troco: Centavos;
  aoFechar: () => void;
}) {
  const {dados: venda, erro} = usarCarga(() => cmd.venda(id), [id], {falha: 'mostrar'});

  return (
    <Modal
      titulo={venda ? `Venda nº ${venda.numero} concluída` : 'Venda concluída'}
      aoFechar={aoFechar}
      rodape={
        // "Nova venda" closes, as the ×, Escape and a click outside do: the sale screen empties.
        <RodapeDialogo
          acoes={
            <button type="button" class="btn" disabled={!venda} onClick={imprimir}>
              Imprimir cupom
            </button>
          }
          fechar={null}
          rotulo="Nova venda"
          focarPrincipal
          aoConfirmar={aoFechar}
          aoFechar={aoFechar}
        />
      }
    >
      <CaixaErro msg={erro} />
      {troco > 0 && <Troco valor={troco} grande />}
      {venda && (
        <>
          <p>
            Total: <b>{dinheiro(venda.total)}</b>. {destinoVenda(venda.pagamentos)}
          </p>
          <AreaImpressao formato="cupom">
            <ComprovanteVenda venda={venda} />
          </AreaImpressao>
        </>
      )}
    </Modal>
  );
}

/** The notice of the change to hand back. */
export function Troco({valor, grande}: {valor: Centavos; grande?: boolean}) {
  return (
    <div class={grande ? 'aviso troco grande' : 'aviso troco'} role="status">
      Troco: <b>{dinheiro(valor)}</b>
    </div>
  );
}
