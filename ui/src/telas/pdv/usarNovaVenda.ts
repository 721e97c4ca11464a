// The state, loads and actions of a new counter sale; NovaVenda draws them.
import {useEffect, useRef, useState} from 'preact/hooks';

import {ehDinheiro, hoje, somarMeses} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarBuscaCatalogo} from '../../componentes/catalogo/usarBuscaCatalogo';
import type {EscolhaEnter} from '../../componentes/usarBuscaLista';
import {usarCarga} from '../../ganchos/usarCarga';
import {usarCelula, usarGuardado} from '../../ganchos/usarGuardado';
import {type Centavos, type Id, type ItemCatalogo, cmd, novaChaveAcao} from '../../ponte';
import {mensagemErro, registradoAntes} from '../../ponte/erros';
import type {ItemAvulso} from './DialogoItemAvulso';
import {
  type FormaEscolhida,
  type LinhaCarrinho,
  type LinhaPagamento,
  adicionarItem,
  lancarPagamento,
  textoVariosAchados,
  totais,
  vendaIn,
} from './venda';

const ITENS_SUGERIDOS = 8;

export type EstadoNovaVenda = ReturnType<typeof usarNovaVenda>;

export function usarNovaVenda() {
  // The sale being made stays in the shell until it is finished or cleared: the clerk may look
  // at "Vendas", or another screen, and come back to the same cart with the same request key.
  const [linhas, setLinhas] = usarGuardado<LinhaCarrinho[]>('pdv.linhas', () => []);
  const [clienteId, setClienteId] = usarGuardado<Id>('pdv.cliente', () => 0);
  const [descontoVenda, setDescontoVenda] = usarGuardado<Centavos>('pdv.desconto', () => 0);
  const [pagamentos, setPagamentos] = usarGuardado<LinhaPagamento[]>('pdv.pagamentos', () => []);
  const [formaId, setFormaId] = useState<string>('');
  const [valorPagamento, setValorPagamento] = useState<Centavos>(0);
  const [vencimento, setVencimento] = useState(() => somarMeses(hoje(), 1));
  const [erro, setErro] = useState('');
  const [troco, setTroco] = usarGuardado<Centavos>('pdv.troco', () => 0);
  // A sale finished while the clerk was away is shown finished when he comes back. `anterior`: the
  // sale recorded under this cart's key before the cart was edited (the edited cart was not).
  const [concluida, setConcluida] = usarGuardado<{
    id: Id;
    troco: Centavos;
    anterior?: boolean;
  } | null>('pdv.concluida', () => null);
  const [avulso, setAvulso] = useState(false);
  const contador = usarCelula('pdv.linha', () => 0);
  const proximoNumero = () => ++contador.valor;
  const chaveVenda = usarCelula('pdv.chave', novaChaveAcao).valor;
  // A sale on its way when the clerk left is still on its way when he comes back: no second
  // "Finalizar venda" until it is answered.
  const [enviando, setEnviando] = usarGuardado('pdv.enviando', () => false);

  const cargaFormas = usarCarga(() => cmd.formasPagamento(), [], {falha: 'manter'}).dados;
  const formas = cargaFormas ?? [];
  useEffect(() => {
    const primeira = cargaFormas?.[0];
    if (primeira) setFormaId((atual) => (atual === '' ? String(primeira.id) : atual));
  }, [cargaFormas]);
  const catalogo = usarBuscaCatalogo(ITENS_SUGERIDOS, 'manter');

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
    setLinhas((ls) => adicionarItem(ls, item, proximoNumero()));
    catalogo.setBusca('');
  };

  // A barcode reader ends its input with Enter: the code is looked up whatever the name search
  // does; a name takes the list's single item (or the one the arrows chose). A name of several
  // items leaves their list open to choose from.
  // Answers whether it added: after a message the search box selects its text, so that the next
  // scan or typing replaces it.
  const lerCodigo = async (texto: string): Promise<boolean> => {
    let escolha: EscolhaEnter<ItemCatalogo>;
    try {
      escolha = await catalogo.doEnter(texto, 'unico');
    } catch (e) {
      setErro(mensagemErro(e));
      return false;
    }
    if (escolha.item) {
      adicionar(escolha.item);
      return true;
    }
    const t = texto.trim();
    if (!t) return true;
    setErro(
      escolha.achados > 1
        ? textoVariosAchados(escolha.achados, t)
        : `Nada encontrado com o código "${t}".`,
    );
    return false;
  };

  const mudarLinha = (n: number, mudanca: Partial<LinhaCarrinho>) =>
    setLinhas((ls) => ls.map((l) => (l.numero === n ? {...l, ...mudanca} : l)));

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
    // A second a prazo is offered a month after this one, not on its day.
    const vence = r.pagamento.vencimento;
    if (r.pagamento.a_prazo && vence) setVencimento(somarMeses(vence, 1));
  };

  // Counts the carts cleared: a sale still on its way when its cart was cleared does not put its
  // failure on the cart that replaced it (a doubt is told in "Pedidos sem resposta").
  const limpezas = useRef(0);
  const limpar = () => {
    limpezas.current++;
    setLinhas([]);
    setClienteId(0);
    setDescontoVenda(0);
    setPagamentos([]);
    setTroco(0);
    setConcluida(null);
    setErro('');
    finalizar.novaChave();
  };

  // One call at a time: the button stays disabled while it runs and once the sale is done.
  const finalizar = usarAcao(
    async (c) => {
      if (enviando) return;
      setErro('');
      setEnviando(true);
      const carrinho = limpezas.current;
      try {
        const id = await c.vendaFinalizar(vendaIn(clienteId, descontoVenda, linhas, pagamentos));
        setConcluida({id, troco});
      } catch (e) {
        // The cart was edited after a sale of it that was recorded: that sale is shown, and the
        // edited cart stays out until the clerk makes a new sale of it.
        const anterior = registradoAntes(e);
        if (anterior?.id) setConcluida({id: anterior.id, troco: 0, anterior: true});
        else if (limpezas.current === carrinho) setErro(mensagemErro(e));
      } finally {
        setEnviando(false);
      }
    },
    // The sale is on screen once its number is: the receipt's read comes after the answer.
    {chave: chaveVenda, mostrarNaTela: true},
  );

  /** The edited cart, shown beside the sale recorded before the change, made a sale of its own. */
  const registrarCarrinho = () => {
    setConcluida(null);
    finalizar.novaChave();
    void finalizar.rodar();
  };
  // Back to the edited cart, under the same key: Finalizar shows the recorded sale again.
  const voltarAoCarrinho = () => setConcluida(null);

  const removerLinha = (n: number) => setLinhas((ls) => ls.filter((x) => x.numero !== n));
  const removerPagamento = (n: number) => {
    setPagamentos((ps) => ps.filter((_, i) => i !== n));
    setTroco(0);
  };
  const adicionarAvulso = (i: ItemAvulso) => {
    setLinhas((ls) => [
      ...ls,
      {numero: proximoNumero(), catalogo_id: null, ...i, desconto: 0, disponivel: null},
    ]);
    setAvulso(false);
  };

  return {
    linhas,
    clienteId,
    setClienteId,
    descontoVenda,
    setDescontoVenda,
    pagamentos,
    formaId,
    setFormaId,
    formas,
    valorPagamento,
    setValorPagamento,
    vencimento,
    setVencimento,
    catalogo,
    erro,
    troco,
    concluida,
    avulso,
    setAvulso,
    subtotal,
    total,
    pago,
    falta,
    formaEscolhida,
    emDinheiro,
    adicionar,
    lerCodigo,
    mudarLinha,
    removerLinha,
    lancar,
    removerPagamento,
    adicionarAvulso,
    limpar,
    registrarCarrinho,
    voltarAoCarrinho,
    finalizar: {...finalizar, rodando: finalizar.rodando || enviando},
  };
}
