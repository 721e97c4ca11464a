// The state, loads and actions of one service order's working screen; VistaDetalheOs draws them.
import {useCallback, useEffect, useRef, useState} from 'preact/hooks';

import type {IdDocumentoOs} from '../../../componentes/impressao';
import type {IdModeloWhatsapp} from '../../../componentes/whatsapp';
import {usarPrincipal} from '../../../ganchos/contextoPrincipal';
import {usarAcoes} from '../../../ganchos/usarAcao';
import {usarCarga, usarUltimo} from '../../../ganchos/usarCarga';
import {usarMontado} from '../../../ganchos/usarMontado';
import {usarRecarregarAoRetomar} from '../../../ganchos/usarRetomada';
import {
  type DadosOs,
  type Escritas,
  type Id,
  type OsDetalhe,
  type Perfil,
  type StatusOs,
  cmd,
  mensagemErro,
} from '../../../ponte';
import {alterada, bloqueioEntrega, copiaEdicao, manterEdicoes} from './regras';
import type {AcoesOs} from './tipos';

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
  setImpressao: (d: IdDocumentoOs | null) => void;
  setZap: (m: IdModeloWhatsapp | null) => void;
  setGarantia: (aberta: boolean) => void;
  /** What the tabs' buttons do to the order. */
  acoes: AcoesOs;
  /** The device's password once asked for ("ver"); null while not shown. */
  senha: string | null;
  verSenha: () => void;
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
  const [ok, setOk] = useState('');
  const [aba, setAba] = useState<IdAba>('entrada');
  const [impressao, setImpressao] = useState<IdDocumentoOs | null>(null);
  const [zap, setZap] = useState<IdModeloWhatsapp | null>(null);
  const [recusando, setRecusando] = useState(false);
  const [garantia, setGarantia] = useState(false);
  // The password shown, with the device it is of: another device's is never shown.
  const [senha, setSenha] = useState<{equipamento: Id; texto: string} | null>(null);
  const ultimo = usarUltimo();
  const carregada = useRef<OsDetalhe | null>(null);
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
  }, [id, ultimo]);

  // A load that failed while the server could not be reached runs again once it answers; unsaved
  // edits stay, as with any load.
  const falhouCarga = usarRecarregarAoRetomar(() => {
    carregar().then(
      () => montado.current && setErroCarga(''),
      (e: unknown) => montado.current && !carregada.current && setErroCarga(mensagemErro(e)),
    );
  });

  // One action at a time: one asked while another runs is not run. Its failure, or that of the
  // load after it, is the screen's error; the success text shows once the order is loaded again.
  // Each kind of action (and the line or payment it acts on) keeps its own key.
  const acao = usarAcoes(async (c, fazer: (c: Escritas) => Promise<unknown>, texto?: string) => {
    setOk('');
    // A write that may have been recorded while the server could not be reached: the order is read
    // again once it answers, so a payment it recorded shows without being registered again.
    await fazer(c).catch((e: unknown) => {
      falhouCarga();
      throw e;
    });
    await carregar().catch((e: unknown) => {
      falhouCarga();
      throw e;
    });
    if (texto && montado.current) setOk(texto);
    return true;
  });
  const {rodar, rodando: ocupado, erro, setErro, novaChave} = acao;

  useEffect(() => {
    // Another order: none of its actions is the repeat of one made on the last.
    novaChave();
    carregada.current = null;
    setOs(null);
    setEdicao(null);
    setErroCarga('');
    setErro('');
    setOk('');
    setAba('entrada');
    carregar().catch((e: unknown) => {
      falhouCarga();
      if (montado.current) setErroCarga(mensagemErro(e));
    });
  }, [id, carregar, setErro, novaChave, montado, falhouCarga]);

  /** Saves pending edits, then moves the order to the status: a failed save moves nothing. */
  const mudarStatus = async (statusId: Id, texto?: string) => {
    if (!os || !edicao) return;
    await rodar(
      `status-${statusId}`,
      async (c) => {
        if (alterada(os, edicao)) await c.osAtualizar(os.id, edicao);
        await c.osMudarStatus(os.id, statusId);
      },
      texto,
    );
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

  const acoes: AcoesOs = {
    salvarTecnico: (t) => void rodar(`tecnico-${t.usuario_id}`, (c) => c.osTecnicoSalvar(id, t)),
    removerTecnico: (usuarioId) =>
      void rodar(`tecnico-remover-${usuarioId}`, (c) => c.osTecnicoRemover(id, usuarioId)),
    salvarItem: async (x) => {
      let falha = '';
      const feito = await rodar(`item-${x.id ?? 'novo'}`, (c) =>
        c.osItemSalvar(id, x).catch((e: unknown) => {
          falha = mensagemErro(e);
          throw e;
        }),
      );
      return feito ? null : falha;
    },
    excluirItem: async (c, itemId) => {
      try {
        await c.osItemExcluir(itemId);
      } catch (e) {
        throw mensagemErro(e);
      }
      // The line is gone: a failed load afterwards is the screen's error, not the confirmation's.
      await carregar().catch((e: unknown) => montado.current && setErro(mensagemErro(e)));
    },
    lancarPagamento: async (r, texto) =>
      (await rodar('pagamento', (c) => c.osRecebimentoAdicionar(id, r), texto)) === true,
    excluirPagamento: (recebimentoId) =>
      void rodar(
        `pagamento-excluir-${recebimentoId}`,
        (c) => c.osRecebimentoExcluir(recebimentoId),
        'Pagamento excluído.',
      ),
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
    setImpressao,
    setZap,
    setGarantia,
    acoes,
    senha: os && senha?.equipamento === os.equipamento.id ? senha.texto : null,
    verSenha: () => {
      if (!os) return;
      const equipamento = os.equipamento.id;
      cmd
        .equipamentoVerSenha(equipamento)
        .then((texto) => montado.current && setSenha({equipamento, texto}))
        .catch((e: unknown) => montado.current && setErro(mensagemErro(e)));
    },
    mudarStatus,
    irPara,
    aprovar: () => os && void rodar('aprovar', (c) => c.osAprovar(os.id), TEXTO_APROVADO),
    abrirRecusa: () => {
      setErro('');
      setRecusando(true);
    },
    fecharRecusa: () => setRecusando(false),
    recusar: async (taxa, motivo) => {
      if (!os) return;
      const feito = await rodar('recusar', (c) => c.osRecusar(os.id, taxa, motivo), TEXTO_RECUSADO);
      if (feito) setRecusando(false);
    },
    salvar: () =>
      os &&
      edicao &&
      void rodar('salvar', (c) => c.osAtualizar(os.id, edicao), 'Alterações salvas.'),
    garantiaCriada: (nova) => {
      setGarantia(false);
      abrirOs(nova);
    },
  };
}

const SEM_STATUS: StatusOs[] = [];
