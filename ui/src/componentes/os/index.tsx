// Pieces every screen that shows service orders shares.
import {Corte} from '../Corte';
import {Tabela} from '../Tabela';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {corSegura, dataBr, dinheiro, numeroOs} from '../../formatos';
import {type OsResumo, PRIORIDADES, type Prioridade} from '../../ponte';
import './os.css';

/** A status name in its colour: text and border in the colour, the background faint. */
export function EtiquetaStatus(p: {nome: string; cor: string}) {
  const cor = corSegura(p.cor);
  const estilo = cor ? {color: cor, borderColor: `${cor}55`, background: `${cor}22`} : undefined;
  return (
    <span class="etiqueta-status" style={estilo}>
      {p.nome}
    </span>
  );
}

export function EtiquetaPrioridade(p: {prioridade: Prioridade}) {
  return (
    <span class={`prio prio-${p.prioridade}`}>
      {PRIORIDADES.find((x) => x.id === p.prioridade)?.nome ?? p.prioridade}
    </span>
  );
}

/** The forecast cell: the delivery date once delivered, else the forecast; a late order in red. */
function Previsao({os}: {os: OsResumo}) {
  const data = os.data_entrega
    ? dataBr(os.data_entrega.slice(0, 10))
    : os.previsao_entrega
      ? dataBr(os.previsao_entrega)
      : '—';
  const classe = os.atrasada ? 'atrasada' : os.data_entrega ? 'suave' : '';
  // "entregue" may stand over the date, so that a delivered order does not widen the column.
  return (
    <span class={classe}>
      {os.data_entrega && 'entregue '}
      <span class="sem-quebra">
        {data}
        {os.atrasada && ' ⚠'}
      </span>
    </span>
  );
}

/**
 * Service orders as a table in its own panel; a row opens its order. The compact form leaves out
 * the defect, the technicians and the lines under the client and the device; the full form leaves
 * out the defect and the technicians in a window under 1100 px wide (os.css).
 */
export function TabelaOs({
  lista,
  compacta = false,
}: {
  lista: OsResumo[] | null;
  compacta?: boolean;
}) {
  const {abrirOs} = usarPrincipal();
  if (lista === null) return <div class="painel vazio">Carregando...</div>;
  if (lista.length === 0) return <div class="painel vazio">Nenhuma OS encontrada.</div>;
  return (
    <div class="painel painel-os">
      <Tabela
        class={`tabela clicavel tabela-os${compacta ? ' compacta' : ''}`}
        aria-label="Ordens de serviço"
      >
        <thead>
          <tr>
            <th>Nº</th>
            <th>Cliente</th>
            <th>Aparelho</th>
            {!compacta && <th class="os-defeito cede">Defeito</th>}
            <th>Status</th>
            {!compacta && <th class="os-tecnico cede">Técnico</th>}
            <th>Previsão</th>
            <th class="direita">Total</th>
          </tr>
        </thead>
        <tbody>
          {lista.map((os) => (
            <tr key={os.id} onClick={() => abrirOs(os.id)}>
              <td class="os-numero">
                <b>{numeroOs(os.numero)}</b>
                {os.prioridade !== 'normal' && <EtiquetaPrioridade prioridade={os.prioridade} />}
              </td>
              <td class="os-cliente">
                <Corte texto={os.cliente_nome} duasLinhas />
                {!compacta && os.cliente_telefone && (
                  <div class="pequeno suave">{os.cliente_telefone}</div>
                )}
              </td>
              <td class="os-aparelho">
                <Corte texto={os.equipamento} duasLinhas />
                {!compacta && os.serie_imei && (
                  <div class="pequeno suave mono">{os.serie_imei}</div>
                )}
              </td>
              {!compacta && (
                <td class="os-defeito">
                  <Corte texto={os.defeito_relatado || '—'} duasLinhas />
                </td>
              )}
              <td>
                <EtiquetaStatus nome={os.status_nome} cor={os.status_cor} />
              </td>
              {!compacta && (
                <td class="os-tecnico">
                  <Corte texto={os.tecnicos || '—'} duasLinhas />
                </td>
              )}
              <td class="os-previsao">
                <Previsao os={os} />
              </td>
              <td class="direita os-total">{dinheiro(os.total)}</td>
            </tr>
          ))}
        </tbody>
      </Tabela>
    </div>
  );
}
