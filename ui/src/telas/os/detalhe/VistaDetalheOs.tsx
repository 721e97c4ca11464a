// The working screen of one service order, drawn from its state (usarDetalheOs).
import {useEffect, useRef} from 'preact/hooks';

import {CaixaErro, CaixaOk} from '../../../componentes';
import {DialogoImpressaoOs, documentoPadrao} from '../../../componentes/impressao';
import {DialogoWhatsapp, modeloPadrao} from '../../../componentes/whatsapp';
import {corSegura, numeroOs} from '../../../formatos';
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
import {SeletorStatus} from './SeletorStatus';
import {alterada, recusada, travada} from './regras';
import type {PropsAba} from './tipos';
import type {EstadoDetalheOs, IdAba} from './usarDetalheOs';
import './detalhe.css';

const ABAS: {id: IdAba; nome: string; corpo: (p: PropsAba) => preact.JSX.Element}[] = [
  {id: 'entrada', nome: 'Entrada', corpo: AbaEntrada},
  {id: 'orcamento', nome: 'Orçamento', corpo: AbaOrcamento},
  {id: 'execucao', nome: 'Execução', corpo: AbaExecucao},
  {id: 'fotos', nome: 'Fotos', corpo: AbaFotos},
  {id: 'pagamento', nome: 'Pagamento', corpo: AbaPagamento},
  {id: 'historico', nome: 'Histórico', corpo: AbaHistorico},
];

/**
 * Once an action is over, a focus that fell to the page's body (its button was disabled while it
 * ran, or is gone) goes back to the control that had it, else to the next step's button, else to
 * the status, else the header's first button: Tab and Enter go on from the order's header, never
 * from the top of the page.
 */
function usarFocoDepoisDaAcao(ocupado: boolean) {
  const raiz = useRef<HTMLDivElement>(null);
  const ultimo = useRef<HTMLElement | null>(null);
  useEffect(() => {
    const r = raiz.current;
    if (!r) return;
    const guardar = (ev: FocusEvent) => (ultimo.current = ev.target as HTMLElement);
    r.addEventListener('focusin', guardar);
    return () => r.removeEventListener('focusin', guardar);
  });
  useEffect(() => {
    if (ocupado) return;
    const a = document.activeElement;
    if (a && a !== document.body && !(a as HTMLButtonElement).disabled) return;
    const r = raiz.current;
    if (!r || r.closest('[aria-hidden=true]') || document.querySelector('.modal-fundo')) return;
    const pode = (x: HTMLElement | null | undefined): x is HTMLElement =>
      !!x && x.isConnected && !(x as HTMLButtonElement).disabled && x.getClientRects().length > 0;
    const alvo = [
      ultimo.current,
      r.querySelector<HTMLElement>('.topo-acoes .btn.primario'),
      r.querySelector<HTMLElement>('.seletor-status'),
      r.querySelector<HTMLElement>('.topo-acoes .btn'),
    ].find(pode);
    alvo?.focus();
  }, [ocupado]);
  return raiz;
}

export function VistaDetalheOs({e, aoVoltar}: {e: EstadoDetalheOs; aoVoltar: () => void}) {
  const {os, edicao, perfil, statusLista, ocupado, erro, aba} = e;
  const raiz = usarFocoDepoisDaAcao(ocupado);
  if (!os || !edicao) return e.erroCarga ? <CaixaErro msg={e.erroCarga} /> : null;

  const mudado = alterada(os, edicao);
  const bloqueada = travada(os);
  const adm = perfil === 'administrador';
  const props: PropsAba = {
    os,
    edicao,
    setEdicao: e.setEdicao,
    acoes: e.acoes,
    ocupado,
    perfil,
    cargas: e.cargas,
  };
  const cor = corSegura(os.status.cor);
  const Corpo = ABAS.find((a) => a.id === aba)!.corpo;

  return (
    <div class="detalhe-os" ref={raiz}>
      <div class="topo detalhe-topo">
        <button type="button" class="btn" onClick={aoVoltar}>
          ← Voltar
        </button>
        <h1>OS nº {numeroOs(os.numero)}</h1>
        <SeletorStatus
          atual={os.status}
          lista={statusLista}
          cor={cor}
          bloqueado={bloqueada && !adm}
          ocupado={ocupado}
          mudar={(id) => void e.mudarStatus(id)}
        />
        {os.os_origem_numero !== null && (
          <span class="etiqueta alerta">Garantia da OS nº {numeroOs(os.os_origem_numero)}</span>
        )}
        <div class="topo-acoes">
          {!bloqueada && (
            <BotoesFluxo
              os={os}
              ocupado={ocupado}
              irPara={e.irPara}
              aprovar={e.aprovar}
              recusar={e.abrirRecusa}
            />
          )}
          {os.status.papel === 'entregue' && !recusada(os) && (
            <button type="button" class="btn" onClick={() => e.setGarantia(true)}>
              Abrir OS em garantia
            </button>
          )}
          <button type="button" class="btn" onClick={() => e.setImpressao(documentoPadrao(os))}>
            Imprimir
          </button>
          <button type="button" class="btn btn-zap" onClick={() => e.setZap(modeloPadrao(os))}>
            WhatsApp
          </button>
          {mudado && (
            <button type="button" class="btn primario" disabled={ocupado} onClick={e.salvar}>
              Salvar alterações
            </button>
          )}
        </div>
      </div>
      <CaixaErro msg={erro} />
      <CaixaOk msg={e.ok} />
      <FaixaProximoPasso os={os} imprimir={e.setImpressao} zap={e.setZap} />
      {bloqueada && (
        <div class="aviso">
          OS {os.status.nome.toLowerCase()}: não pode mais ser alterada
          {adm ? '. Como administrador, você pode voltar o status para corrigir.' : '.'}
        </div>
      )}
      <ResumoOs os={os} perfil={perfil} senha={e.senha} verSenha={e.verSenha} />
      <div class="abas-os rola-fino" role="tablist">
        {ABAS.map((a) => (
          <button
            key={a.id}
            type="button"
            role="tab"
            class="aba-os"
            aria-selected={aba === a.id}
            onClick={() => e.setAba(a.id)}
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
      {e.impressao && (
        <DialogoImpressaoOs os={os} doc={e.impressao} aoFechar={() => e.setImpressao(null)} />
      )}
      {e.zap && <DialogoWhatsapp os={os} modelo={e.zap} aoFechar={() => e.setZap(null)} />}
      {e.recusando && (
        <DialogoRecusa os={os} erro={erro} aoFechar={e.fecharRecusa} aoConfirmar={e.recusar} />
      )}
      {e.garantia && os.equipamento && (
        <DialogoNovaOs
          garantia={{
            cliente_id: os.cliente.id ?? 0,
            equipamento_id: os.equipamento.id,
            os_origem_id: os.id,
            numero: os.numero,
          }}
          aoFechar={() => e.setGarantia(false)}
          aoCriar={e.garantiaCriada}
        />
      )}
    </div>
  );
}
