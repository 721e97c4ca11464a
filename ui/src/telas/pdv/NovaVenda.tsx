// A new counter sale: the cart filled by barcode or name, discounts, client and payments.
import {useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro, Campo, CampoBusca, CampoDinheiro, Corte} from '../../componentes';
import {SeletorCliente} from '../../componentes/clientes/SeletorCliente';
import {dataBr, dinheiro, ehDinheiro, hoje, somarMeses} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Centavos, type Id, type ItemCatalogo, cmd} from '../../ponte';
import {mensagemErro} from '../../ponte/erros';
import {usarFoco} from '../../ganchos/usarFoco';
import {CampoQuantidade} from './campos';
import {DialogoItemAvulso, type ItemAvulso} from './DialogoItemAvulso';
import {DialogoVendaConcluida, Troco} from './DialogoVendaConcluida';
import {
  type FormaEscolhida,
  type LinhaCarrinho,
  type LinhaPagamento,
  adicionarItem,
  lancarPagamento,
  totais,
  totalLinha,
  vendaIn,
} from './venda';

const ITENS_SUGERIDOS = 8;

export function NovaVenda() {
  const [linhas, setLinhas] = useState<LinhaCarrinho[]>([]);
  const [clienteId, setClienteId] = useState<Id>(0);
  const [descontoVenda, setDescontoVenda] = useState<Centavos>(0);
  const [pagamentos, setPagamentos] = useState<LinhaPagamento[]>([]);
  const [formaId, setFormaId] = useState<string>('');
  const [valorPagamento, setValorPagamento] = useState<Centavos>(0);
  const [vencimento, setVencimento] = useState(() => somarMeses(hoje(), 1));
  const [busca, setBusca] = useState('');
  const [erro, setErro] = useState('');
  const [troco, setTroco] = useState<Centavos>(0);
  const [concluida, setConcluida] = useState<{id: Id; troco: Centavos} | null>(null);
  const [avulso, setAvulso] = useState(false);
  const chave = useRef(0);
  const proximaChave = () => ++chave.current;
  const caixaBusca = usarFoco<HTMLDivElement>();

  const cargaFormas = usarCarga(() => cmd.formasPagamento(), [], {falha: 'manter'}).dados;
  const formas = cargaFormas ?? [];
  useEffect(() => {
    if (formaId === '' && formas.length) setFormaId(String(formas[0].id));
  }, [cargaFormas]);
  // Each answer remembers its text. The list shown stays until a newer one arrives (a failed
  // search keeps it), but Enter takes its single item only when it answers the text typed.
  const sugestoes = usarCarga(
    () =>
      (busca.trim() ? cmd.catalogo({busca}) : Promise.resolve([])).then((r) => ({
        busca,
        itens: r.slice(0, ITENS_SUGERIDOS),
      })),
    [busca],
    {falha: 'manter'},
  ).dados;
  const lista = busca.trim() ? (sugestoes?.itens ?? []) : [];
  // What the drop-down holds now, for a code lookup that answers later.
  const listaAtual = useRef(sugestoes);
  listaAtual.current = sugestoes;

  const {subtotal, total, pago, falta} = totais(linhas, descontoVenda, pagamentos);
  useEffect(() => setValorPagamento(Math.max(0, falta)), [falta]);

  const formaEscolhida: FormaEscolhida = (() => {
    const f = formas.find((x) => String(x.id) === formaId);
    // Without an active method the choice behaves as on credit.
    return f ? {id: f.id, nome: f.nome} : 'prazo';
  })();
  const emDinheiro = formaEscolhida !== 'prazo' && ehDinheiro(formaEscolhida.nome);

  const adicionar = (item: ItemCatalogo) => {
    setErro('');
    setLinhas((ls) => adicionarItem(ls, item, proximaChave()));
    setBusca('');
  };

  // A barcode reader ends its input with Enter: the code is looked up whatever the name search does.
  const lerCodigo = async (texto: string) => {
    let item: ItemCatalogo | null = null;
    try {
      item = await cmd.catalogoPorCodigo(texto);
    } catch (e) {
      setErro(mensagemErro(e));
      return;
    }
    if (item) return adicionar(item);
    const atual = listaAtual.current;
    if (atual?.busca === texto && atual.itens.length === 1) return adicionar(atual.itens[0]);
    if (texto.trim()) setErro(`Nada encontrado com o código "${texto.trim()}".`);
  };

  const mudarLinha = (c: number, mudanca: Partial<LinhaCarrinho>) =>
    setLinhas((ls) => ls.map((l) => (l.chave === c ? {...l, ...mudanca} : l)));

  const lancar = () => {
    setErro('');
    const r = lancarPagamento({
      forma: formaEscolhida,
      valor: valorPagamento,
      falta,
      clienteId,
      vencimento,
    });
    if (!r) return;
    if ('erro' in r) return setErro(r.erro);
    setPagamentos((ps) => [...ps, r.pagamento]);
    setTroco((t) => t + r.troco);
  };

  const limpar = () => {
    setLinhas([]);
    setClienteId(0);
    setDescontoVenda(0);
    setPagamentos([]);
    setTroco(0);
    setConcluida(null);
    setErro('');
  };

  // One call at a time: the button stays disabled while it runs and once the sale is done.
  const finalizar = usarAcao(async () => {
    setErro('');
    try {
      const id = await cmd.vendaFinalizar(vendaIn(clienteId, descontoVenda, linhas, pagamentos));
      setConcluida({id, troco});
    } catch (e) {
      setErro(mensagemErro(e));
    }
  });

  return (
    <div class="pdv">
      <div class="painel">
        <div class="pdv-busca" ref={caixaBusca}>
          <CampoBusca
            valor={busca}
            aoMudar={setBusca}
            aoEnter={lerCodigo}
            placeholder="Código de barras ou nome do produto/serviço"
          />
          {lista.length > 0 && (
            <ul class="pdv-sugestoes" role="listbox" aria-label="Itens encontrados">
              {lista.map((i) => (
                <li key={i.id} role="option" aria-selected={false} onClick={() => adicionar(i)}>
                  <b>{i.nome}</b>
                  <span class="pequeno suave">
                    {dinheiro(i.preco)}
                    {i.controla_estoque && ` · estoque ${i.disponivel}`}
                  </span>
                </li>
              ))}
            </ul>
          )}
        </div>
        <CaixaErro msg={erro} />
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
          <tbody>
            {linhas.length === 0 ? (
              <tr>
                <td colSpan={6} class="vazio">
                  Leia o código de barras ou busque o item acima.
                </td>
              </tr>
            ) : (
              linhas.map((l) => (
                <tr key={l.chave}>
                  <td>
                    <Corte texto={l.descricao} />
                    {l.disponivel !== null && l.qtd > l.disponivel && (
                      <div class="pequeno pdv-falta-estoque">só {l.disponivel} em estoque</div>
                    )}
                  </td>
                  <td class="direita">
                    <CampoQuantidade valor={l.qtd} aoMudar={(n) => mudarLinha(l.chave, {qtd: n})} />
                  </td>
                  <td class="direita">
                    <CampoDinheiro
                      valor={l.valor_unit}
                      aoMudar={(v) => mudarLinha(l.chave, {valor_unit: v})}
                    />
                  </td>
                  <td class="direita">
                    <CampoDinheiro
                      valor={l.desconto}
                      aoMudar={(v) => mudarLinha(l.chave, {desconto: v})}
                    />
                  </td>
                  <td class="direita">{dinheiro(totalLinha(l))}</td>
                  <td class="direita">
                    <button
                      type="button"
                      class="btn mini perigo"
                      title="Remover"
                      aria-label={`Remover ${l.descricao}`}
                      onClick={() => setLinhas((ls) => ls.filter((x) => x.chave !== l.chave))}
                    >
                      ×
                    </button>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
        <button type="button" class="btn link" onClick={() => setAvulso(true)}>
          + Item avulso (fora do catálogo)
        </button>
      </div>

      <div class="coluna-fixa">
        <div class="painel">
          <div class="campo">
            <span class="campo-rotulo">Cliente (opcional)</span>
            <SeletorCliente id={clienteId} aoEscolher={(c) => setClienteId(c?.id ?? 0)} />
          </div>
          <div class="totais">
            <div class="linha">
              <span>Subtotal</span>
              <span class="espaco" />
              <span>{dinheiro(subtotal)}</span>
            </div>
            <label class="linha">
              <span>Desconto</span>
              <span class="espaco" />
              <span class="pdv-desconto">
                <CampoDinheiro
                  valor={descontoVenda}
                  aoMudar={(v) => setDescontoVenda(Math.min(v, subtotal))}
                />
              </span>
            </label>
            <div class="linha total-pdv">
              <span>Total</span>
              <span class="espaco" />
              <span>{dinheiro(total)}</span>
            </div>
          </div>

          <h3>Pagamento</h3>
          {pagamentos.length > 0 && (
            <ul class="pdv-pagamentos" aria-label="Pagamentos lançados">
              {pagamentos.map((p, n) => (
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
                    onClick={() => {
                      setPagamentos((ps) => ps.filter((_, i) => i !== n));
                      setTroco(0);
                    }}
                  >
                    ×
                  </button>
                </li>
              ))}
            </ul>
          )}
          {falta > 0 && total > 0 && (
            <div class="pdv-lancar">
              <div class="grade g2">
                <Campo rotulo="Forma">
                  <select value={formaId} onChange={(e) => setFormaId(e.currentTarget.value)}>
                    {formas.map((f) => (
                      <option key={f.id} value={String(f.id)}>
                        {f.nome}
                      </option>
                    ))}
                    <option value="prazo">A prazo</option>
                  </select>
                </Campo>
                <Campo rotulo={emDinheiro ? 'Valor recebido' : 'Valor'}>
                  <CampoDinheiro valor={valorPagamento} aoMudar={setValorPagamento} />
                </Campo>
              </div>
              {formaEscolhida === 'prazo' && (
                <Campo rotulo="Vencimento">
                  <input
                    type="date"
                    value={vencimento}
                    onInput={(e) => setVencimento(e.currentTarget.value)}
                  />
                </Campo>
              )}
              <button type="button" class="btn cheio" onClick={lancar}>
                Lançar pagamento
              </button>
            </div>
          )}
          <div class="linha pdv-falta">
            {falta > 0 ? (
              <>
                <span>Falta</span>
                <span class="espaco" />
                <b class="pdv-neg">{dinheiro(falta)}</b>
              </>
            ) : (
              <>
                <span>Pago</span>
                <span class="espaco" />
                <b class="pdv-pos">{dinheiro(pago)}</b>
              </>
            )}
          </div>
          {troco > 0 && <Troco valor={troco} />}
          <button
            type="button"
            class="btn primario grande cheio"
            disabled={linhas.length === 0 || falta !== 0 || finalizar.rodando || !!concluida}
            onClick={() => finalizar.rodar()}
          >
            Finalizar venda
          </button>
          {(linhas.length > 0 || pagamentos.length > 0) && (
            <button type="button" class="btn link cheio" onClick={limpar}>
              Limpar
            </button>
          )}
        </div>
      </div>

      {avulso && (
        <DialogoItemAvulso
          aoFechar={() => setAvulso(false)}
          aoAdicionar={(i: ItemAvulso) => {
            setLinhas((ls) => [
              ...ls,
              {chave: proximaChave(), catalogo_id: null, ...i, desconto: 0, disponivel: null},
            ]);
            setAvulso(false);
          }}
        />
      )}
      {concluida && (
        <DialogoVendaConcluida
          id={concluida.id}
          troco={concluida.troco}
          aoFechar={() => {
            limpar();
            // Ready for the next sale's first read.
            caixaBusca.current?.querySelector('input')?.focus();
          }}
        />
      )}
    </div>
  );
}
