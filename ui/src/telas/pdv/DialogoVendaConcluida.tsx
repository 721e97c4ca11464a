// The finished sale: its change, its total and the receipt ready to print.
import {useEffect, useState} from 'preact/hooks';

import {Modal, RodapeDialogo} from '../../componentes';
import {AreaImpressao, imprimir} from '../../componentes/impressao';
import {dinheiro} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Centavos, type Id, cmd} from '../../ponte';
import {ComprovanteVenda} from './ComprovanteVenda';
import {destinoVenda} from './venda';

/**
 * With `anterior`, the sale is one recorded before the clerk edited the cart (its answer was lost
 * on the way): it is shown as recorded; the edited cart goes out as a new sale only by
 * `aoRegistrarCarrinho`, and the ×, Escape or a click outside go back to it (`aoVoltar`).
 */
export function DialogoVendaConcluida({
  id,
  troco,
  aoFechar,
  anterior,
  aoMostrar,
}: {
  id: Id;
  troco: Centavos;
  aoFechar: () => void;
  anterior?: {aoRegistrarCarrinho: () => void; aoVoltar: () => void};
  /** The sale's number is drawn: the clerk has seen that it was recorded. */
  aoMostrar?: () => void;
}) {
  const {dados: venda, erro} = usarCarga(() => cmd.venda(id), [id], {falha: 'mostrar'});
  const numero = venda?.numero;
  // Once a reading failed, the notice stays until the sale is read, also while it is asked again.
  const [semLeitura, setSemLeitura] = useState(false);
  useEffect(() => {
    if (erro) setSemLeitura(true);
  }, [erro]);
  useEffect(() => {
    if (numero !== undefined) aoMostrar?.();
  }, [numero, aoMostrar]);
  const titulo = anterior
    ? `Venda${venda ? ` nº ${venda.numero}` : ''} já registrada`
    : venda
      ? `Venda nº ${venda.numero} concluída`
      : 'Venda concluída';

  return (
    <Modal
      titulo={titulo}
      aoFechar={anterior?.aoVoltar ?? aoFechar}
      rodape={
        // "Nova venda" closes, as the ×, Escape and a click outside do: the sale screen empties
        // (the ×, Escape and a click outside go back to an edited cart instead).
        <RodapeDialogo
          acoes={
            <>
              {anterior && (
                <button type="button" class="btn" onClick={anterior.aoRegistrarCarrinho}>
                  Registrar o carrinho como nova venda
                </button>
              )}
              <button type="button" class="btn" disabled={!venda} onClick={imprimir}>
                Imprimir cupom
              </button>
            </>
          }
          fechar={null}
          rotulo="Nova venda"
          focarPrincipal
          aoConfirmar={aoFechar}
          aoFechar={aoFechar}
        />
      }
    >
      {semLeitura && !venda && (
        // The sale is recorded (its answer came): only its reading failed, and it runs again once
        // the server answers. One message at a time: no doubt about the sale beside its success
        // (the reason is the notice over the screen's, when the server is away).
        <div class="aviso" role="status">
          A venda foi registrada. O número e o cupom aparecem aqui assim que puderem ser lidos.
        </div>
      )}
      {anterior && (
        <div class="aviso" role="status">
          Esta venda foi registrada antes da alteração do carrinho, que não foi registrado. Para
          vender também o carrinho alterado, use "Registrar o carrinho como nova venda".
        </div>
      )}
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
