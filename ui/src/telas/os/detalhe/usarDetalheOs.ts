// The state, loads and actions of one service order's working screen; VistaDetalheOs draws them.
import {useCallback, useEffect, useRef, useState} from 'preact/hooks';

import type {IdDocumentoOs} from '../../../componentes/impressao';
import type {IdModeloWhatsapp} from '../../../componentes/whatsapp';
import {usarPrincipal} from '../../../ganchos/contextoPrincipal';
import {usarCarga, usarUltimo} from '../../../ganchos/usarCarga';
import {usarMontado} from '../../../ganchos/usarMontado';
import {
  type DadosOs,
  type Id,
  type OsDetalhe,
  type Perfil,
  type StatusOs,
  cmd,
  mensagemErro,
} from '../../../ponte';
import {alterada, bloqueioEntrega, copiaEdicao, manterEdicoes} from './regras';
import type {Acao} from './tipos';

export type IdAba = 'entrada' | 'orcamento' | 'execucao' | 'fotos' | 'pagamento' | 'historico';

export const TEXTO_APROVADO = 'Orçamento aprovado. Peças reservadas foram baixadas do estoque.';
export const TEXTO_RECUSADO =
  'Orçamento não aprovado. A OS foi para Devolução sem reparo e as peças reservadas voltaram ao estoque.';

/** Everything the detail draws, and what its buttons do. */
export interface EstadoDetalheOs {
  /** The order as last loaded; null until the first load answered. */
  os: OsDetalhe | null;
  /** The edit copy of the order's own fields. */
  edicao: DadosOs | null;
  /** The failure of the first load: drawn instead of the screen. */
  erroCarga: string;
  /** Every status, for the header's selector; empty when its load failed. */
  statusLista: StatusOs[];
  perfil: Perfil;
  /** Raised by every load of the order. */
  cargas: number;
  erro: string;
  ok: string;
  /** True while an action runs. */
  ocupado: boolean;
  aba: IdAba;
  impressao: IdDocumentoOs | null;
  zap: IdModeloWhatsapp | null;
  recusando: boolean;
  garantia: boolean;
  setEdicao: (d: DadosOs) => void;
  setAba: (a: IdAba) => void;
  setErro: (e: string) => void;
  setImpressao: (d: IdDocumentoOs | null) => void;
  setZap: (m: IdModeloWhatsapp | null) => void;
  setGarantia: (aberta: boolean) => void;
  acao: Acao;
  recarregar: () => Promise<boolean>;
  /** Saves pending edits, then moves the order to the status. */
  mudarStatus: (statusId: Id, texto?: string) => Promise<void>;
  /** The workflow buttons: moves to the status of that role, unless delivery is blocked. */
  irPara: (papel: string, texto: string) => void;
  aprovar: () => void;
  abrirRecusa: () => void;
  fecharRecusa: () => void;
  recusar: (taxa: number, motivo: string) => Promise<void>;
  salvar: () => void;
  /** The warranty order was created: it opens in place of this one. */
  garantiaCriada: (nova: Id) => void;
}

export function usarDetalheOs(id: Id): EstadoDetalheOs {
  const [os, setOs] = useState<OsDetalhe | null>(null);
  const [erroCarga, setErroCarga] = useState('');
  const [edicao, setEdicao] = useState<DadosOs | null>(null);
  const [cargas, setCargas] = useState(0);
  const [erro, setErro] = useState('');
  const [ok, setOk] = useState('');
  const [ocupado, setOcupado] = useState(false);
  const [aba, setAba] = useState<IdAba>('entrada');
  const [impressao, setImpressao] = useState<IdDocumentoOs | null>(null);
  const [zap, setZap] = useState<IdModeloWhatsapp | null>(null);
  const [recusando, setRecusando] = useState(false);
  const [garantia, setGarantia] = useState(false);
  const ultimo = usarUltimo();
  const carregada = useRef<OsDetalhe | null>(null);
  const rodando = useRef(false);
  const montado = usarMontado();
  const {sessao, abrirOs} = usarPrincipal();
  const statusLista = usarCarga(() => cmd.statusOs(), [id], {falha: 'vazia'}).dados ?? SEM_STATUS;

  /** Loads the order (a failure throws); only the latest request's answer is kept. */
  const carregar = useCallback(async (): Promise<void> => {
    const vale = ultimo.novo();
    const o = await cmd.os(id);
    if (!vale()) return;
    const antes = carregada.current;
    carregada.current = o;
    setOs(o);
    // Unsaved edits survive a load made by another part of the screen.
    setEdicao((e) => (antes && e ? manterEdicoes(antes, e, o) : copiaEdicao(o)));
    setCargas((c) => c + 1);
  }, [id]);

  useEffect(() => {
    carregada.current = null;
    setOs(null);
    setEdicao(null);
    setErroCarga('');
    setErro('');
    setOk('');
    setAba('entrada');
    carregar().catch((e: unknown) => montado.current && setErroCarga(mensagemErro(e)));
  }, [id]);

  /** Loads the order again; a failure goes to the error box. */
  const recarregar = useCallback(async (): Promise<boolean> => {
    try {
      await carregar();
      return true;
    } catch (e) {
      if (montado.current) setErro(mensagemErro(e));
      return false;
    }
  }, [carregar]);

  // One action at a time: a second one asked while the first runs is not run.
  const acao: Acao = useCallback(
    async (fazer, texto) => {
      if (rodando.current) return false;
      rodando.current = true;
      setOcupado(true);
      setErro('');
      setOk('');
      try {
        await fazer();
      } catch (e) {
        if (montado.current) setErro(mensagemErro(e));
        return false;
      } finally {
        rodando.current = false;
        if (montado.current) setOcupado(false);
      }
      if (!(await recarregar())) return false;
      if (texto && montado.current) setOk(texto);
      return true;
    },
    [recarregar],
  );

  /** Saves pending edits before a status change; false when the save failed. */
  const salvarPendente = async (o: OsDetalhe, e: DadosOs): Promise<boolean> => {
    if (!alterada(o, e)) return true;
    setErro('');
    setOk('');
    try {
      await cmd.osAtualizar(o.id, e);
      return true;
    } catch (falha) {
      setErro(mensagemErro(falha));
      return false;
    }
  };

  const mudarStatus = async (statusId: Id, texto?: string) => {
    if (!os || !edicao || rodando.current) return;
    if (!(await salvarPendente(os, edicao))) return;
    await acao(() => cmd.osMudarStatus(os.id, statusId), texto);
  };

  const irPara = (papel: string, texto: string) => {
    const alvo = statusLista.find((s) => s.papel === papel);
    if (!os || !alvo || alvo.id === null) return;
    const bloqueio = bloqueioEntrega(os, papel);
    if (bloqueio) {
      setAba('pagamento');
      setOk('');
      setErro(bloqueio);
      return;
    }
    void mudarStatus(alvo.id, texto);
  };

  return {
    os,
    edicao,
    erroCarga,
    statusLista,
    perfil: sessao.perfil,
    cargas,
    erro,
    ok,
    ocupado,
    aba,
    impressao,
    zap,
    recusando,
    garantia,
    setEdicao,
    setAba,
    setErro,
    setImpressao,
    setZap,
    setGarantia,
    acao,
    recarregar,
    mudarStatus,
    irPara,
    aprovar: () => os && void acao(() => cmd.osAprovar(os.id), TEXTO_APROVADO),
    abrirRecusa: () => {
      setErro('');
      setRecusando(true);
    },
    fecharRecusa: () => setRecusando(false),
    recusar: async (taxa, motivo) => {
      if (!os) return;
      const feito = await acao(() => cmd.osRecusar(os.id, taxa, motivo), TEXTO_RECUSADO);
      if (feito) setRecusando(false);
    },
    salvar: () =>
      os && edicao && void acao(() => cmd.osAtualizar(os.id, edicao), 'Alterações salvas.'),
    garantiaCriada: (nova) => {
      setGarantia(false);
      abrirOs(nova);
    },
  };
}

const SEM_STATUS: StatusOs[] = [];
