// Opening a service order at the counter: client, device, intake.
import {CaixaErro, Modal, RodapeDialogo} from '../../componentes';
import {SeletorCliente} from '../../componentes/clientes/SeletorCliente';
import {numeroOs} from '../../formatos';
import {type Id, clientePadrao} from '../../ponte';
import {FormularioCliente} from '../clientes/FormularioCliente';
import {FormularioEquipamento, equipamentoNovo} from '../clientes/FormularioEquipamento';
import {PassoAparelho} from './novaos/PassoAparelho';
import {PassoEntrada} from './novaos/PassoEntrada';
import {type OrigemGarantia, usarNovaOs} from './novaos/usarNovaOs';
import './novaos/novaos.css';

export type {OrigemGarantia} from './novaos/usarNovaOs';

/**
 * Not a form frame (DialogoFormulario): the new-client and new-device forms open inside its body,
 * and a form inside a form would hand their submit to this one too. Its Enter rule: in the client
 * search Enter is the picker's (SeletorCliente); anywhere else it opens nothing, so a half-typed
 * intake is never sent ("Abrir OS" opens the order).
 */
export function DialogoNovaOs({
  garantia,
  aoFechar,
  aoCriar,
}: {
  garantia?: OrigemGarantia;
  aoFechar: () => void;
  aoCriar: (id: Id) => void;
}) {
  const os = usarNovaOs(garantia, aoCriar);
  const {n, mudar, criar} = os;

  return (
    <Modal
      titulo={
        garantia
          ? `Nova OS em garantia da OS nº ${numeroOs(garantia.numero)}`
          : 'Nova ordem de serviço'
      }
      largo
      classe="modal-nova-os"
      aoFechar={aoFechar}
      rodape={
        <RodapeDialogo
          rotulo="Abrir OS"
          desativado={criar.rodando}
          aoConfirmar={() => void criar.rodar()}
          aoFechar={aoFechar}
        />
      }
    >
      <CaixaErro msg={criar.erro} />
      {criar.anterior?.id && (
        // The order was opened before the intake was edited (its answer was lost on the way): the
        // edited intake is opened as another order only by its own button.
        <div class="passo-acoes">
          <button
            type="button"
            class="btn"
            onClick={() => criar.anterior?.id && aoCriar(criar.anterior.id)}
          >
            Ver a OS já aberta
          </button>
          <button
            type="button"
            class="btn"
            onClick={() => {
              criar.novaChave();
              void criar.rodar();
            }}
          >
            Abrir como nova OS
          </button>
        </div>
      )}
      {garantia && (
        <div class="aviso">
          Esta OS fica vinculada à original. Lance os itens com valor zero se o serviço estiver
          coberto pela garantia.
        </div>
      )}
      <div class="passo-os">1. Cliente</div>
      <SeletorCliente
        id={n.cliente_id}
        autoFocus
        travado={!!garantia}
        aoEscolher={(c) => {
          if (!garantia) mudar({cliente_id: c?.id ?? 0, equipamento_id: 0});
        }}
      />
      {!garantia && !n.cliente_id && (
        <div class="passo-acoes">
          <button type="button" class="btn mini" onClick={() => os.setNovoCliente(true)}>
            + Cliente novo
          </button>
        </div>
      )}
      {n.cliente_id !== 0 && (
        <>
          <div class="passo-os">2. Aparelho</div>
          <PassoAparelho
            aparelhos={os.aparelhos}
            lendo={os.lendoAparelhos}
            escolhido={n.equipamento_id}
            travado={!!garantia}
            aoEscolher={(equipamento_id) => mudar({equipamento_id})}
          />
          {!garantia && (
            <div class="passo-acoes">
              <button type="button" class="btn mini" onClick={() => os.setNovoAparelho(true)}>
                + Aparelho novo
              </button>
            </div>
          )}
        </>
      )}
      {n.cliente_id !== 0 && n.equipamento_id !== 0 && (
        <>
          <div class="passo-os">3. Entrada</div>
          <PassoEntrada n={n} aparelho={os.aparelho} tecnicos={os.tecnicos} mudar={mudar} />
        </>
      )}
      {os.novoCliente && (
        <FormularioCliente
          inicial={clientePadrao()}
          aoFechar={() => os.setNovoCliente(false)}
          aoSalvar={os.clienteCriado}
        />
      )}
      {os.novoAparelho && n.cliente_id !== 0 && (
        <FormularioEquipamento
          inicial={equipamentoNovo(n.cliente_id)}
          clienteFixo
          aoFechar={() => os.setNovoAparelho(false)}
          aoSalvar={os.aparelhoCriado}
        />
      )}
    </Modal>
  );
}
