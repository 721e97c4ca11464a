// The working screen of one service order, drawn from its state (usarDetalheOs).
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

export function VistaDetalheOs({e, aoVoltar}: {e: EstadoDetalheOs; aoVoltar: () => void}) {
  const {os, edicao, perfil, statusLista, ocupado, erro, aba} = e;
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
          onChange={(ev) => {
            const escolhido = Number(ev.currentTarget.value);
            ev.currentTarget.value = String(os.status.id);
            if (escolhido !== os.status.id) void e.mudarStatus(escolhido);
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
