// The state, loads and actions of a new service order; DialogoNovaOs draws them.
import {useEffect, useRef, useState} from 'preact/hooks';

import {usarPrincipal} from '../../../ganchos/contextoPrincipal';
import {usarAcao} from '../../../ganchos/usarAcao';
import {usarCarga} from '../../../ganchos/usarCarga';
import {type Equipamento, type Id, type NovaOs, cmd} from '../../../ponte';
import {checklistDoAparelho, manterRespostas} from './checklist';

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

export type EstadoNovaOs = ReturnType<typeof usarNovaOs>;

export function usarNovaOs(garantia: OrigemGarantia | undefined, aoCriar: (id: Id) => void) {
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

  return {
    n,
    mudar,
    aparelhos,
    /** The chosen client's devices are still being read. */
    lendoAparelhos: !!clienteId && (doCliente.carregando || doCliente.dados?.cliente !== clienteId),
    aparelho,
    tecnicos: tecnicos.dados ?? [],
    criar,
    novoCliente,
    setNovoCliente,
    novoAparelho,
    setNovoAparelho,
    /** A client registered here: chosen, and its first device asked for. */
    clienteCriado: (id: Id) => {
      setNovoCliente(false);
      mudar({cliente_id: id, equipamento_id: 0});
      setNovoAparelho(true);
    },
    /** A device registered here: the client's list read again, the device chosen. */
    aparelhoCriado: (id: Id) => {
      setNovoAparelho(false);
      doCliente.recarregar();
      mudar({equipamento_id: id});
    },
  };
}
