import {Campo, CampoDinheiro, Corte, Tabela, enterNaLista} from '../../../componentes';
import {dataBr, dataHoraBr, dinheiro, dinheiroMenos} from '../../../formatos';
import {travada} from './regras';
import type {PropsAba} from './tipos';
import {PRAZO, usarPagamento} from './usarPagamento';
import {maximos} from '../../../ponte';

export function AbaPagamento({os, acoes, ocupado, perfil}: PropsAba) {
  const p = usarPagamento(os, perfil, acoes.lancarPagamento);
  const {valor, forma, prazo, emDinheiro, conta, pode} = p;

  return (
    <div class="grade g2 pagamento-os">
      <div class="painel">
        <div class="caixa-valores">
          <div class="linha">
            <span>Total da OS</span>
            <span class="espaco" />
            <b>{dinheiro(os.total)}</b>
          </div>
          <div class="linha">
            <span>Recebido</span>
            <span class="espaco" />
            <span class="pos">{dinheiro(os.pago)}</span>
          </div>
          <div class="linha">
            <span>A prazo (a receber)</span>
            <span class="espaco" />
            <span>{dinheiro(os.a_receber)}</span>
          </div>
          <div class="linha valores-falta">
            <b>Falta</b>
            <span class="espaco" />
            <b class={os.falta > 0 ? 'neg' : undefined}>{dinheiro(os.falta)}</b>
          </div>
          {os.falta > 0 && (
            <div class="pequeno suave">
              Para marcar como <b>Entregue</b>, o total precisa estar recebido ou lançado a prazo.
            </div>
          )}
        </div>
        {!pode ? (
          <div class="suave lancar-os">
            Pagamentos são lançados pelo atendente ou administrador.
          </div>
        ) : (
          os.falta > 0 &&
          os.status.papel !== 'cancelada' && (
            // A form, so that Enter in "Valor recebido" or on "Forma" registers the payment.
            <form
              onKeyDown={enterNaLista}
              class="formulario lancar-os"
              onSubmit={(e) => {
                e.preventDefault();
                if (valor > 0 && !ocupado) void p.lancar();
              }}
            >
              <div class="painel-titulo">Lançar</div>
              <div class="grade g2">
                <Campo rotulo={emDinheiro ? 'Valor recebido' : 'Valor'}>
                  <CampoDinheiro valor={valor} aoMudar={p.setValor} />
                </Campo>
                <Campo rotulo="Forma">
                  <select value={forma} onChange={(e) => p.setForma(e.currentTarget.value)}>
                    {p.formas.map((f) => (
                      <option key={f.id} value={String(f.id)}>
                        {f.nome}
                      </option>
                    ))}
                    <option value={PRAZO}>A prazo (receber depois)</option>
                  </select>
                </Campo>
              </div>
              {prazo && (
                <Campo rotulo="Vencimento">
                  <input
                    type="date"
                    value={p.vencimento}
                    onInput={(e) => p.setVencimento(e.currentTarget.value)}
                  />
                </Campo>
              )}
              <Campo rotulo="Observação">
                <input
                  maxLength={maximos.RecebimentoIn.observacao}
                  placeholder="Ex.: crédito em 3x na maquininha"
                  value={p.observacao}
                  onInput={(e) => p.setObservacao(e.currentTarget.value)}
                />
              </Campo>
              {conta.troco > 0 && (
                <div class="troco">
                  Troco: <b>{dinheiro(conta.troco)}</b>{' '}
                  <small>(registra {dinheiro(conta.registrado)})</small>
                </div>
              )}
              <div>
                <button type="submit" class="btn primario" disabled={valor <= 0 || ocupado}>
                  {prazo ? 'Lançar a prazo' : 'Registrar pagamento'}
                </button>
              </div>
            </form>
          )
        )}
        {p.ultimoTroco > 0 && os.falta <= 0 && (
          <div class="troco">
            Troco: <b>{dinheiro(p.ultimoTroco)}</b>
          </div>
        )}
      </div>
      <div class="painel">
        {os.recebimentos.length === 0 ? (
          <div class="vazio">Nenhum pagamento lançado.</div>
        ) : (
          <Tabela class="tabela" aria-label="Pagamentos">
            <thead>
              <tr>
                <th>Data</th>
                <th>Forma</th>
                <th class="direita">Valor</th>
                <th>Situação</th>
                {pode && !travada(os) && <th />}
              </tr>
            </thead>
            <tbody>
              {os.recebimentos.map((r) => (
                <tr key={r.id}>
                  <td>
                    {dataHoraBr(r.criado_em)}
                    {r.usuario_nome && <Corte texto={r.usuario_nome} classe="pequeno suave" />}
                  </td>
                  <td>
                    {r.forma_nome ?? 'A prazo'}
                    {r.observacao && <Corte texto={r.observacao} classe="pequeno suave" />}
                  </td>
                  <td class="direita">
                    {dinheiro(r.valor)}
                    {r.taxa > 0 && <div class="pequeno suave">taxa {dinheiroMenos(r.taxa)}</div>}
                  </td>
                  <td>
                    {r.pago_em ? (
                      <span class="etiqueta pos">Pago</span>
                    ) : (
                      <span class="etiqueta alerta">
                        Vence {r.vencimento ? dataBr(r.vencimento) : ''}
                      </span>
                    )}
                  </td>
                  {pode && !travada(os) && (
                    <td class="direita">
                      <button
                        type="button"
                        class="btn mini perigo"
                        aria-label="Excluir pagamento"
                        onClick={() => acoes.excluirPagamento(r.id)}
                      >
                        ×
                      </button>
                    </td>
                  )}
                </tr>
              ))}
            </tbody>
          </Tabela>
        )}
      </div>
    </div>
  );
}
