// A new counter sale: the cart filled by barcode or name, discounts, client and payments.
import {useLayoutEffect, useRef} from 'preact/hooks';
import {CaixaErro, Campo, CampoDinheiro, Corte, enterNaLista} from '../../componentes';
import {BuscaLista} from '../../componentes/BuscaLista';
import {focarCasa} from '../../componentes/casa';
import {SeletorCliente} from '../../componentes/clientes/SeletorCliente';
import {dataBr, dinheiro} from '../../formatos';
import {usarFoco} from '../../ganchos/usarFoco';
import {CampoQuantidade} from './campos';
import {DialogoItemAvulso} from './DialogoItemAvulso';
import {DialogoVendaConcluida, Troco} from './DialogoVendaConcluida';
import {type EstadoNovaVenda, usarNovaVenda} from './usarNovaVenda';
import {totalLinha} from './venda';
import {maximos} from '../../ponte';

export function NovaVenda() {
  return <VistaNovaVenda v={usarNovaVenda()} />;
}

/** Draws the sale as it stands; every change goes through `v`. */
export function VistaNovaVenda({v}: {v: EstadoNovaVenda}) {
  const caixaBusca = usarFoco<HTMLDivElement>();
  const botaoFinalizar = useRef<HTMLButtonElement>(null);
  const quitada = v.falta === 0 && v.pagamentos.length > 0;
  useLayoutEffect(() => {
    // The last payment's form goes as it is launched by Enter, and the focus with it: Enter goes
    // on to "Finalizar venda". Launched by a click, the search takes it (the screen's home).
    if (quitada && document.activeElement === document.body) botaoFinalizar.current?.focus();
  }, [quitada]);

  // Every click on the screen ends at the search (its home): the next scan is never typed on a
  // button.
  return (
    <div class="pdv" data-volta-casa>
      <div class="painel">
        <div class="pdv-busca" ref={caixaBusca} data-casa>
          <BuscaLista
            maximo={maximos.FiltroCatalogo.busca}
            b={v.catalogo}
            chave={(i) => i.id}
            placeholder="Código de barras ou nome do produto/serviço"
            rotulo="Itens encontrados"
            aoEscolher={v.adicionar}
            aoEnter={v.lerCodigo}
          >
            {(i) => (
              <>
                <b>{i.nome}</b>
                <span class="pequeno suave">
                  {dinheiro(i.preco)}
                  {i.controla_estoque && ` · estoque ${i.disponivel}`}
                </span>
              </>
            )}
          </BuscaLista>
        </div>
        <CaixaErro msg={v.erro} />
        <table class="tabela pdv-carrinho" aria-label="Itens da venda">
          <thead>
            <tr>
              <th>Item</th>
              <th class="direita col-qtd">Qtd</th>
              <th class="direita col-unit">Unitário</th>
              <th class="direita col-desc">Desconto</th>
              <th class="direita">Total</th>
              <th class="col-remover" />
            </tr>
          </thead>
          <tbody
            onKeyDown={(e) => {
              // A line's value is typed and confirmed: the next scan goes to the search.
              if (e.key === 'Enter' && e.target instanceof HTMLInputElement) {
                e.preventDefault();
                focarCasa(e.currentTarget);
              }
            }}
          >
            {v.linhas.length === 0 ? (
              <tr>
                <td colSpan={6} class="vazio">
                  Leia o código de barras ou busque o item acima.
                </td>
              </tr>
            ) : (
              v.linhas.map((l) => (
                <tr key={l.numero}>
                  <td>
                    <Corte texto={l.descricao} />
                    {l.disponivel !== null && l.qtd > l.disponivel && (
                      <div class="pequeno pdv-falta-estoque">só {l.disponivel} em estoque</div>
                    )}
                  </td>
                  <td class="direita">
                    <CampoQuantidade
                      valor={l.qtd}
                      aoMudar={(n) => v.mudarLinha(l.numero, {qtd: n})}
                    />
                  </td>
                  <td class="direita">
                    <CampoDinheiro
                      valor={l.valor_unit}
                      aoMudar={(d) => v.mudarLinha(l.numero, {valor_unit: d})}
                    />
                  </td>
                  <td class="direita">
                    <CampoDinheiro
                      valor={l.desconto}
                      aoMudar={(d) => v.mudarLinha(l.numero, {desconto: d})}
                    />
                  </td>
                  <td class="direita">{dinheiro(totalLinha(l))}</td>
                  <td class="direita">
                    <button
                      type="button"
                      class="btn mini perigo"
                      title="Remover"
                      aria-label={`Remover ${l.descricao}`}
                      onClick={() => v.removerLinha(l.numero)}
                    >
                      ×
                    </button>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
        <button type="button" class="btn link" onClick={() => v.setAvulso(true)}>
          + Item avulso (fora do catálogo)
        </button>
      </div>

      <div class="coluna-fixa">
        <div class="painel">
          <div class="campo">
            <span class="campo-rotulo">Cliente (opcional)</span>
            <SeletorCliente id={v.clienteId} aoEscolher={(c) => v.setClienteId(c?.id ?? 0)} />
          </div>
          <div class="totais">
            <div class="linha">
              <span>Subtotal</span>
              <span class="espaco" />
              <span>{dinheiro(v.subtotal)}</span>
            </div>
            <label class="linha">
              <span>Desconto</span>
              <span class="espaco" />
              <span class="pdv-desconto">
                <CampoDinheiro
                  valor={v.descontoVenda}
                  aoMudar={(d) => v.setDescontoVenda(Math.min(d, v.subtotal))}
                />
              </span>
            </label>
            <div class="linha total-pdv">
              <span>Total</span>
              <span class="espaco" />
              <span>{dinheiro(v.total)}</span>
            </div>
          </div>

          <h3>Pagamento</h3>
          {v.pagamentos.length > 0 && (
            <ul class="pdv-pagamentos" aria-label="Pagamentos lançados">
              {v.pagamentos.map((p, n) => (
                <li key={n} class="linha">
                  <span>
                    {p.forma_nome}
                    {p.a_prazo && p.vencimento && ` (vence ${dataBr(p.vencimento)})`}
                  </span>
                  <span class="espaco" />
                  <span>{dinheiro(p.valor)}</span>
                  <button
                    type="button"
                    class="btn mini perigo"
                    title="Remover"
                    aria-label={`Remover pagamento ${p.forma_nome}`}
                    onClick={() => v.removerPagamento(n)}
                  >
                    ×
                  </button>
                </li>
              ))}
            </ul>
          )}
          {v.falta > 0 && v.total > 0 && (
            // A form, so that Enter in "Valor recebido" or on "Forma" launches the payment.
            <form
              onKeyDown={enterNaLista}
              class="pdv-lancar"
              onSubmit={(e) => {
                e.preventDefault();
                v.lancar();
              }}
            >
              {/* The method alone on its row: whatever is chosen shows whole. */}
              <Campo rotulo="Forma">
                <select value={v.formaId} onChange={(e) => v.setFormaId(e.currentTarget.value)}>
                  {v.formas.map((f) => (
                    <option key={f.id} value={String(f.id)}>
                      {f.nome}
                    </option>
                  ))}
                  <option value="prazo">A prazo</option>
                </select>
              </Campo>
              {v.formaEscolhida === 'prazo' && (
                <Campo rotulo="Vencimento">
                  <input
                    type="date"
                    value={v.vencimento}
                    onInput={(e) => v.setVencimento(e.currentTarget.value)}
                  />
                </Campo>
              )}
              <div class="pdv-valor">
                <Campo rotulo={v.emDinheiro ? 'Valor recebido' : 'Valor'}>
                  <CampoDinheiro valor={v.valorPagamento} aoMudar={v.setValorPagamento} />
                </Campo>
                <button type="submit" class="btn">
                  Lançar pagamento
                </button>
              </div>
            </form>
          )}
          <div class="linha pdv-falta">
            {v.falta > 0 ? (
              <>
                <span>Falta</span>
                <span class="espaco" />
                <b class="pdv-neg">{dinheiro(v.falta)}</b>
              </>
            ) : (
              <>
                <span>Pago</span>
                <span class="espaco" />
                <b class="pdv-pos">{dinheiro(v.pago)}</b>
              </>
            )}
          </div>
          {v.troco > 0 && <Troco valor={v.troco} />}
          {/* Once it can be pressed it is in reach whatever the column holds: it stays at the
              window's bottom edge while what stands above it scrolls. Before that, the payment's
              form is what the clerk needs in view. */}
          <div class={quitada ? 'pdv-finalizar fixo' : 'pdv-finalizar'}>
            <button
              ref={botaoFinalizar}
              type="button"
              class="btn primario grande cheio"
              disabled={
                v.linhas.length === 0 || v.falta !== 0 || v.finalizar.rodando || !!v.concluida
              }
              onClick={() => v.finalizar.rodar()}
            >
              Finalizar venda
            </button>
          </div>
          {(v.linhas.length > 0 || v.pagamentos.length > 0) && (
            <button type="button" class="btn link cheio" onClick={v.limpar}>
              Limpar
            </button>
          )}
        </div>
      </div>

      {v.avulso && (
        <DialogoItemAvulso aoFechar={() => v.setAvulso(false)} aoAdicionar={v.adicionarAvulso} />
      )}
      {v.concluida && (
        <DialogoVendaConcluida
          id={v.concluida.id}
          troco={v.concluida.troco}
          aoMostrar={v.finalizar.mostrada}
          anterior={
            v.concluida.anterior
              ? {aoRegistrarCarrinho: v.registrarCarrinho, aoVoltar: v.voltarAoCarrinho}
              : undefined
          }
          aoFechar={() => {
            v.limpar();
            // Ready for the next sale's first read.
            caixaBusca.current?.querySelector('input')?.focus();
          }}
        />
      )}
    </div>
  );
}
