// The working screen of one service order.
import {useCallback, useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro, CaixaOk} from '../../../componentes';
import {
  DialogoImpressaoOs,
  type IdDocumentoOs,
  documentoPadrao,
} from '../../../componentes/impressao';
import {DialogoWhatsapp, type IdModeloWhatsapp, modeloPadrao} from '../../../componentes/whatsapp';
import {corSegura, numeroOs} from '../../../formatos';
import {usarPrincipal} from '../../../ganchos/contextoPrincipal';
import {usarMontado} from '../../../ganchos/usarMontado';
import {
  type DadosOs,
  type Id,
  type OsDetalhe,
  type StatusOs,
  cmd,
  mensagemErro,
} from '../../../ponte';
import {DialogoNovaOs} from '../DialogoNovaOs';
import {AbaEntrada} from './AbaEntrada';
import {AbaExecucao} from './AbaExecucao';
import {AbaFotos} from './AbaFotos';
import {AbaHistorico} from './AbaHistorico';
import {AbaOrcamento} from './AbaOrcamento';
import {AbaPagamento} from './AbaPagamento';
import {BotoesFluxo} from './BotoesFluxo';
import {DialogoRecusa} from './DialogoRecusa';
import {FaixaProximoPasso} from './FaixaProximoPasso';
import {ResumoOs} from './ResumoOs';
import {alterada, bloqueioEntrega, copiaEdicao, manterEdicoes, recusada, travada} from './regras';
import type {Acao, PropsAba} from './tipos';
import './detalhe.css';

type IdAba = 'entrada' | 'orcamento' | 'execucao' | 'fotos' | 'pagamento' | 'historico';

const ABAS: {id: IdAba; nome: string; corpo: (p: PropsAba) => preact.JSX.Element}[] = [
  {id: 'entrada', nome: 'Entrada', corpo: AbaEntrada},
  {id: 'orcamento', nome: 'Orçamento', corpo: AbaOrcamento},
  {id: 'execucao', nome: 'Execução', corpo: AbaExecucao},
  {id: 'fotos', nome: 'Fotos', corpo: AbaFotos},
  {id: 'pagamento', nome: 'Pagamento', corpo: AbaPagamento},
  {id: 'historico', nome: 'Histórico', corpo: AbaHistorico},
];

export function DetalheOs({id, aoVoltar}: {id: Id; aoVoltar: () => void}) {
  const [os, setOs] = useState<OsDetalhe | null>(null);
  const [erroCarga, setErroCarga] = useState('');
  const [statusLista, setStatusLista] = useState<StatusOs[]>([]);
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
  const pedido = useRef(0);
  const carregada = useRef<OsDetalhe | null>(null);
  const rodando = useRef(false);
  const montado = usarMontado();
  const {sessao, abrirOs} = usarPrincipal();
  const perfil = sessao.perfil;

  /** Loads the order (a failure throws); only the latest request's answer is kept. */
  const carregar = useCallback(async (): Promise<void> => {
    const meu = ++pedido.current;
    const o = await cmd.os(id);
    if (!montado.current || meu !== pedido.current) return;
    const antes = carregada.current;
    carregada.current = o;
    setOs(o);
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
    cmd
      .statusOs()
      .then((l) => montado.current && setStatusLista(l))
      .catch(() => montado.current && setStatusLista([]));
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

  if (!os || !edicao) return erroCarga ? <CaixaErro msg={erroCarga} /> : null;

  const mudado = alterada(os, edicao);
  const bloqueada = travada(os);
  const adm = perfil === 'administrador';

  /** Saves pending edits before a status change; false when the save failed. */
  const salvarPendente = async (): Promise<boolean> => {
    if (!mudado) return true;
    setErro('');
    setOk('');
    try {
      await cmd.osAtualizar(os.id, edicao);
      return true;
    } catch (e) {
      setErro(mensagemErro(e));
      return false;
    }
  };

  const mudarStatus = async (statusId: Id, texto?: string) => {
    if (rodando.current) return;
    if (!(await salvarPendente())) return;
    await acao(() => cmd.osMudarStatus(os.id, statusId), texto);
  };

  const irPara = (papel: string, texto: string) => {
    const alvo = statusLista.find((s) => s.papel === papel);
    if (!alvo || alvo.id === null) return;
    const bloqueio = bloqueioEntrega(os, papel);
    if (bloqueio) {
      setAba('pagamento');
      setOk('');
      setErro(bloqueio);
      return;
    }
    void mudarStatus(alvo.id, texto);
  };

  const props: PropsAba = {
    os,
    edicao,
    setEdicao,
    acao,
    ocupado,
    perfil,
    cargas,
    recarregar,
  };
  const cor = corSegura(os.status.cor);
  const Corpo = ABAS.find((a) => a.id === aba)!.corpo;

  return (
    <div class="detalhe-os">
      <div class="topo detalhe-topo">
        <button type="button" class="btn" onClick={aoVoltar}>
          ← Voltar
        </button>
        <h1>OS nº {numeroOs(os.numero)}</h1>
        <select
          class="seletor-status"
          aria-label="Status"
          style={cor ? {color: cor, borderColor: cor} : undefined}
          value={String(os.status.id)}
          disabled={(bloqueada && !adm) || ocupado}
          onChange={(e) => {
            const escolhido = Number(e.currentTarget.value);
            e.currentTarget.value = String(os.status.id);
            if (escolhido !== os.status.id) void mudarStatus(escolhido);
          }}
        >
          {statusLista.length === 0 && (
            <option value={String(os.status.id)}>{os.status.nome}</option>
          )}
          {statusLista.map((s) => (
            <option key={s.id} value={String(s.id)}>
              {s.nome}
            </option>
          ))}
        </select>
        {os.os_origem_numero !== null && (
          <span class="etiqueta alerta">Garantia da OS nº {numeroOs(os.os_origem_numero)}</span>
        )}
        <div class="topo-acoes">
          {!bloqueada && (
            <BotoesFluxo
              os={os}
              ocupado={ocupado}
              irPara={irPara}
              aprovar={() =>
                void acao(
                  () => cmd.osAprovar(os.id),
                  'Orçamento aprovado. Peças reservadas foram baixadas do estoque.',
                )
              }
              recusar={() => {
                setErro('');
                setRecusando(true);
              }}
            />
          )}
          {os.status.papel === 'entregue' && !recusada(os) && (
            <button type="button" class="btn" onClick={() => setGarantia(true)}>
              Abrir OS em garantia
            </button>
          )}
          <button type="button" class="btn" onClick={() => setImpressao(documentoPadrao(os))}>
            Imprimir
          </button>
          <button type="button" class="btn btn-zap" onClick={() => setZap(modeloPadrao(os))}>
            WhatsApp
          </button>
          {mudado && (
            <button
              type="button"
              class="btn primario"
              disabled={ocupado}
              onClick={() => void acao(() => cmd.osAtualizar(os.id, edicao), 'Alterações salvas.')}
            >
              Salvar alterações
            </button>
          )}
        </div>
      </div>
      <CaixaErro msg={erro} />
      <CaixaOk msg={ok} />
      <FaixaProximoPasso os={os} imprimir={setImpressao} zap={setZap} />
      {bloqueada && (
        <div class="aviso">
          OS {os.status.nome.toLowerCase()}: não pode mais ser alterada
          {adm ? '. Como administrador, você pode voltar o status para corrigir.' : '.'}
        </div>
      )}
      <ResumoOs os={os} perfil={perfil} aoErro={setErro} />
      <div class="abas-os rola-fino" role="tablist">
        {ABAS.map((a) => (
          <button
            key={a.id}
            type="button"
            role="tab"
            class="aba-os"
            aria-selected={aba === a.id}
            onClick={() => setAba(a.id)}
          >
            {a.nome}
            {a.id === 'orcamento' && os.itens.length > 0 && (
              <span class="aba-contador">{os.itens.length}</span>
            )}
            {a.id === 'pagamento' && os.falta > 0 && <span class="aba-alerta">!</span>}
          </button>
        ))}
      </div>
      <div class="aba-corpo" role="tabpanel">
        <Corpo key={aba} {...props} />
      </div>
      {impressao && (
        <DialogoImpressaoOs os={os} doc={impressao} aoFechar={() => setImpressao(null)} />
      )}
      {zap && <DialogoWhatsapp os={os} modelo={zap} aoFechar={() => setZap(null)} />}
      {recusando && (
        <DialogoRecusa
          os={os}
          erro={erro}
          aoFechar={() => setRecusando(false)}
          aoConfirmar={async (taxa, motivo) => {
            const feito = await acao(
              () => cmd.osRecusar(os.id, taxa, motivo),
              'Orçamento não aprovado. A OS foi para Devolução sem reparo e as peças reservadas voltaram ao estoque.',
            );
            if (feito) setRecusando(false);
          }}
        />
      )}
      {garantia && os.equipamento && (
        <DialogoNovaOs
          garantia={{
            cliente_id: os.cliente.id ?? 0,
            equipamento_id: os.equipamento.id,
            os_origem_id: os.id,
            numero: os.numero,
          }}
          aoFechar={() => setGarantia(false)}
          aoCriar={(novo) => {
            setGarantia(false);
            abrirOs(novo);
          }}
        />
      )}
    </div>
  );
}
