import {dataHoraBr} from '../../../formatos';
import {TextoLivre, Tabela} from '../../../componentes';
import type {OsHistorico} from '../../../ponte';
import type {PropsAba} from './tipos';
import {usarHistorico} from './usarAbas';

function OQue({h}: {h: OsHistorico}) {
  if (!h.status_para) return <TextoLivre texto={h.acao} />;
  return (
    <>
      {h.status_de && `${h.status_de} → `}
      <b>{h.status_para}</b>
      {h.acao !== 'Status alterado' && (
        <>
          {' · '}
          <TextoLivre texto={h.acao} />
        </>
      )}
    </>
  );
}

export function AbaHistorico({os, cargas}: PropsAba) {
  const hist = usarHistorico(os.id, cargas);
  return (
    <div class="painel">
      {!hist.dados ? (
        <div class={hist.erro ? 'erro' : 'vazio'}>{hist.erro || 'Carregando...'}</div>
      ) : (
        <Tabela class="tabela" aria-label="Histórico">
          <thead>
            <tr>
              <th>Quando</th>
              <th>O que</th>
              <th>Quem</th>
            </tr>
          </thead>
          <tbody>
            {hist.dados.map((h) => (
              <tr key={h.id}>
                <td>{dataHoraBr(h.criado_em)}</td>
                <td class="texto">
                  <OQue h={h} />
                </td>
                <td class="texto">{h.usuario_nome ?? '—'}</td>
              </tr>
            ))}
          </tbody>
        </Tabela>
      )}
    </div>
  );
}
