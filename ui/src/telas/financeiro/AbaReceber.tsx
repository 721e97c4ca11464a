import {useState} from 'preact/hooks';

import {linkWhatsapp, telefoneWhatsapp} from '../../componentes/whatsapp';
import {dataBr, dinheiro} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {type ContaReceberLinha, cmd, plugins} from '../../ponte';
import {DialogoBaixa} from './DialogoBaixa';
import {FiltroContas} from './FiltroContas';
import {filtroEnviado, filtroInicial, somaValores, textoLembrete} from './contas';

/** What customers owe and have paid, from service orders and counter sales. */
export function AbaReceber() {
  const {abrirOs} = usarPrincipal();
  const [filtro, setFiltro] = useState(filtroInicial);
  const [baixando, setBaixando] = useState<ContaReceberLinha | null>(null);
  const carga = usarCarga(() => cmd.receber(filtroEnviado(filtro)), [filtro]);

  const cobrar = (r: ContaReceberLinha, numero: string) => {
    const texto = textoLembrete(r.cliente_nome ?? '', r.valor, r.origem, r.vencimento);
    void plugins.abrirLink(linkWhatsapp(numero, texto)).catch(() => undefined);
  };

  const linhas = carga.dados;
  return (
    <div>
      <FiltroContas filtro={filtro} aoMudar={setFiltro} />
      <div class="painel">
        {!linhas ? (
          <div class="vazio">{carga.carregando ? 'Carregando...' : ''}</div>
        ) : linhas.length === 0 ? (
          <div class="vazio">Nada aqui.</div>
        ) : (
          <table class="tabela" aria-label="A receber">
            <thead>
              <tr>
                <th>Vencimento</th>
                <th>Origem</th>
                <th>Cliente</th>
                <th>Parcela</th>
                <th class="direita">Valor</th>
                <th>Situação</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {linhas.map((r) => {
                const numero = r.cliente_telefone ? telefoneWhatsapp(r.cliente_telefone) : '';
                return (
                  <tr key={r.id}>
                    <td class={r.vencida ? 'negativo' : undefined}>{dataBr(r.vencimento)}</td>
                    <td>
                      {r.os_id !== null ? (
                        <button type="button" class="btn link" onClick={() => abrirOs(r.os_id)}>
                          {r.origem}
                        </button>
                      ) : (
                        r.origem
                      )}
                    </td>
                    <td>{r.cliente_nome || '—'}</td>
                    <td class="suave">{r.parcela}</td>
                    <td class="direita">{dinheiro(r.valor)}</td>
                    <td>
                      {r.pago_em ? (
                        <span class="etiqueta pos">
                          Recebido {dataBr(r.pago_em)} · {r.forma_nome}
                        </span>
                      ) : r.vencida ? (
                        <span class="etiqueta st-cancelado">Vencido</span>
                      ) : (
                        <span class="etiqueta alerta">A vencer</span>
                      )}
                    </td>
                    <td class="direita acoes">
                      {!r.pago_em && (
                        <>
                          {numero && (
                            <button
                              type="button"
                              class="btn mini btn-zap"
                              onClick={() => cobrar(r, numero)}
                            >
                              Cobrar
                            </button>
                          )}
                          <button
                            type="button"
                            class="btn mini primario"
                            onClick={() => setBaixando(r)}
                          >
                            Receber
                          </button>
                        </>
                      )}
                    </td>
                  </tr>
                );
              })}
            </tbody>
            <tfoot>
              <tr>
                <td colSpan={4}>
                  <b>Total</b>
                </td>
                <td class="direita">
                  <b>{dinheiro(somaValores(linhas))}</b>
                </td>
                <td colSpan={2} />
              </tr>
            </tfoot>
          </table>
        )}
      </div>
      {baixando && (
        <DialogoBaixa
          titulo={`Receber · ${baixando.origem}`}
          valor={baixando.valor}
          comTroco
          aoConfirmar={(formaId, data) => cmd.receberBaixar(baixando.id, formaId, data)}
          aoFechar={() => {
            setBaixando(null);
            carga.recarregar();
          }}
        />
      )}
    </div>
  );
}
