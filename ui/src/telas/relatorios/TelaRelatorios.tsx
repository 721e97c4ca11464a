import {useState} from 'preact/hooks';

import {Abas, CaixaErro, CampoInteiro} from '../../componentes';
import {AreaImpressao, DocumentoImpresso, imprimir} from '../../componentes/impressao';
import {dataBr, hoje, inicioMes} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import type {PropsTela} from '../tela';
import {Periodo} from './Periodo';
import {type IdRelatorio, RELATORIOS, type Relatorio, RelatorioMontado, montar} from './relatorios';
import '../financeiro/financeiro.css';

export function TelaRelatorios(_: PropsTela) {
  const {abrirOs} = usarPrincipal();
  const [aba, setAba] = useState<IdRelatorio>('faturamento');
  const [inicio, setInicio] = useState(inicioMes);
  const [fim, setFim] = useState(hoje);
  const [dias, setDias] = useState(15);
  const carga = usarCarga<Relatorio>(
    () => montar(aba, inicio, fim, dias),
    [aba, inicio, fim, dias],
    {falha: 'mostrar'},
  );
  const def = RELATORIOS.find((r) => r.id === aba)!;
  // Only the answer of the latest change is drawn; a failure leaves no older report behind.
  const rel = !carga.carregando && !carga.erro ? carga.dados : undefined;
  const numero = def.periodo
    ? `${dataBr(inicio)} a ${dataBr(fim)}`
    : aba === 'parados'
      ? `${dias}+ dias`
      : dataBr(hoje());

  return (
    <div class="tela-relatorios">
      <div class="topo">
        <div>
          <h1>Relatórios</h1>
        </div>
        <div class="topo-acoes">
          <button type="button" class="btn primario" disabled={!rel} onClick={imprimir}>
            Imprimir / PDF
          </button>
        </div>
      </div>
      <div class="abas-topo">
        <Abas rotulo="Relatórios" opcoes={RELATORIOS} valor={aba} aoMudar={setAba} quebrar />
      </div>
      {(def.periodo || aba === 'parados') && (
        <div class="linha filtro-relatorio">
          {def.periodo ? (
            <Periodo inicio={inicio} fim={fim} aoMudarInicio={setInicio} aoMudarFim={setFim} />
          ) : (
            <>
              <span>Sem movimentação há</span>
              <span class="campo-dias">
                {/* No upper limit: the bound holds a value typed below 1 at 1. */}
                <CampoInteiro
                  valor={dias}
                  min={1}
                  max={Number.MAX_SAFE_INTEGER}
                  aoMudar={setDias}
                />
              </span>
              <span>dias ou mais</span>
            </>
          )}
        </div>
      )}
      <CaixaErro msg={carga.erro} />
      <div class="painel relatorio">
        {rel ? (
          <RelatorioMontado rel={rel} aoAbrirOs={abrirOs} />
        ) : (
          <div class="vazio">{carga.erro ? '' : 'Carregando...'}</div>
        )}
      </div>
      {rel && (
        <AreaImpressao formato="a4">
          <DocumentoImpresso formato="a4" titulo={def.rotulo} numero={numero}>
            <div class="folha-relatorio">
              <RelatorioMontado rel={rel} impressa />
            </div>
          </DocumentoImpresso>
        </AreaImpressao>
      )}
    </div>
  );
}
