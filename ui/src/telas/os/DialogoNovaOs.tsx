// Opening a service order at the counter: client, device, intake.
import {useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro, Modal, RodapeDialogo} from '../../componentes';
import {SeletorCliente} from '../../componentes/clientes/SeletorCliente';
import {numeroOs} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Equipamento, type Id, type NovaOs, clientePadrao, cmd} from '../../ponte';
import {FormularioCliente} from '../clientes/FormularioCliente';
import {FormularioEquipamento, equipamentoNovo} from '../clientes/FormularioEquipamento';
import {PassoAparelho} from './novaos/PassoAparelho';
import {PassoEntrada} from './novaos/PassoEntrada';
import {checklistDoAparelho, manterRespostas} from './novaos/checklist';
import './novaos/novaos.css';

/** The delivered order a warranty order continues. */
export interface OrigemGarantia {
  cliente_id: Id;
  equipamento_id: Id;
  os_origem_id: Id;
  numero: number;
}

// One empty list, so that the check-list effect sees no change while nothing is loaded.
const NENHUM: Equipamento[] = [];

export const ERRO_SEM_CLIENTE_OS = 'Escolha o cliente.';
export const ERRO_SEM_APARELHO_OS = 'Escolha ou cadastre o aparelho.';
export const ERRO_SEM_DEFEITO = 'Descreva o defeito relatado pelo cliente.';

export function DialogoNovaOs({
  garantia,
  aoFechar,
  aoCriar,
}: {
  garantia?: OrigemGarantia;
  aoFechar: () => void;
  aoCriar: (id: Id) => void;
}) {
  const {sessao} = usarPrincipal();
  const [n, setN] = useState<NovaOs>(() => ({
    cliente_id: garantia?.cliente_id ?? 0,
    equipamento_id: garantia?.equipamento_id ?? 0,
    defeito_relatado: '',
    checklist_entrada: [],
    obs_entrada: '',
    prioridade: 'normal',
    previsao_entrega: null,
    tecnico_id: sessao.perfil === 'tecnico' ? sessao.id : null,
    os_origem_id: garantia?.os_origem_id ?? null,
  }));
  const mudar = (campos: Partial<NovaOs>) => setN((a) => ({...a, ...campos}));
  const [novoCliente, setNovoCliente] = useState(false);
  const [novoAparelho, setNovoAparelho] = useState(false);

  const tipos = usarCarga(() => cmd.tiposEquipamento(), [], {falha: 'vazia'});
  const tecnicos = usarCarga(() => cmd.usuariosAtivos(), [], {falha: 'vazia'});
  const clienteId = n.cliente_id;
  const doCliente = usarCarga(
    async () => ({
      cliente: clienteId,
      lista: clienteId ? await cmd.equipamentos(clienteId, '') : [],
    }),
    [clienteId],
    {falha: 'vazia', vazio: {cliente: clienteId, lista: []}},
  );
  // Only the answer for the client now chosen.
  const aparelhos = doCliente.dados?.cliente === clienteId ? doCliente.dados.lista : NENHUM;
  const aparelho = aparelhos.find((a) => a.id === n.equipamento_id);

  // The check-list follows the device's type; answers survive a list that arrives later and
  // are dropped only when another device is chosen.
  const checklistDe = useRef<Id>(0);
  useEffect(() => {
    const lista = checklistDoAparelho(n.equipamento_id, aparelhos, tipos.dados ?? []);
    const mesmo = checklistDe.current === n.equipamento_id;
    checklistDe.current = n.equipamento_id;
    setN((a) => ({
      ...a,
      checklist_entrada: mesmo ? manterRespostas(lista, a.checklist_entrada) : lista,
    }));
  }, [n.equipamento_id, aparelhos, tipos.dados]);

  const criar = usarAcao(async (c) => {
    if (!n.cliente_id) throw ERRO_SEM_CLIENTE_OS;
    if (!n.equipamento_id) throw ERRO_SEM_APARELHO_OS;
    if (!n.defeito_relatado.trim()) throw ERRO_SEM_DEFEITO;
    aoCriar(await c.osCriar(n));
  });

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
          <button type="button" class="btn mini" onClick={() => setNovoCliente(true)}>
            + Cliente novo
          </button>
        </div>
      )}
      {n.cliente_id !== 0 && (
        <>
          <div class="passo-os">2. Aparelho</div>
          <PassoAparelho
            aparelhos={aparelhos}
            escolhido={n.equipamento_id}
            travado={!!garantia}
            aoEscolher={(equipamento_id) => mudar({equipamento_id})}
          />
          {!garantia && (
            <div class="passo-acoes">
              <button type="button" class="btn mini" onClick={() => setNovoAparelho(true)}>
                + Aparelho novo
              </button>
            </div>
          )}
        </>
      )}
      {n.cliente_id !== 0 && n.equipamento_id !== 0 && (
        <>
          <div class="passo-os">3. Entrada</div>
          <PassoEntrada n={n} aparelho={aparelho} tecnicos={tecnicos.dados ?? []} mudar={mudar} />
        </>
      )}
      {novoCliente && (
        <FormularioCliente
          inicial={clientePadrao()}
          aoFechar={() => setNovoCliente(false)}
          aoSalvar={(id) => {
            setNovoCliente(false);
            mudar({cliente_id: id, equipamento_id: 0});
            setNovoAparelho(true);
          }}
        />
      )}
      {novoAparelho && n.cliente_id !== 0 && (
        <FormularioEquipamento
          inicial={equipamentoNovo(n.cliente_id)}
          clienteFixo
          aoFechar={() => setNovoAparelho(false)}
          aoSalvar={(id) => {
            setNovoAparelho(false);
            doCliente.recarregar();
            mudar({equipamento_id: id});
          }}
        />
      )}
    </Modal>
  );
}
