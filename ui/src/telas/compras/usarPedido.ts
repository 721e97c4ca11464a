// The state, loads and actions of one purchase order's dialog; VistaPedido draws them.
import {useCallback, useEffect, useState} from 'preact/hooks';

import {usarAcoes} from '../../ganchos/usarAcao';
import {usarRecarregarAoRetomar} from '../../ganchos/usarRetomada';
import {usarCarga, usarUltimo} from '../../ganchos/usarCarga';
import {
  type Compra,
  type Escritas,
  type Fornecedor,
  type Id,
  type ItemCatalogo,
  cmd,
} from '../../ponte';
import {
  CABECALHO_NOVO,
  type CabecalhoPedido,
  type LinhaPedido,
  adicionarProduto,
  adicionarSugestao,
  argumentoSalvar,
  cabecalhoDe,
  editavel,
  linhasDe,
} from './pedido';

export const ERRO_SEM_FORNECEDOR = 'Escolha o fornecedor.';

const SEM_FORNECEDORES: Fornecedor[] = [];

/** Everything the order dialog draws, and what its buttons do. */
export interface EstadoPedido {
  /** The order as last read; null while it was never saved (or its first read failed). */
  compra: Compra | null;
  cab: CabecalhoPedido;
  linhas: LinhaPedido[];
  fornecedores: Fornecedor[];
  /** The first read has not answered: nothing is drawn to be edited or saved. */
  lendo: boolean;
  edita: boolean;
  /** "Salvar e marcar enviado" is offered: new orders and drafts. */
  podeEnviar: boolean;
  podeReceber: boolean;
  /** True while an action runs: its buttons wait for it. */
  ocupado: boolean;
  erro: string;
  ok: string;
  /** The supplier form is open on a new supplier. */
  novoFornecedor: boolean;
  /** The order the receiving dialog is open on. */
  recebendo: Compra | null;
  cancelando: boolean;
  mudar: (campos: Partial<CabecalhoPedido>) => void;
  mudarLinha: (indice: number, campos: Partial<LinhaPedido>) => void;
  removerLinha: (indice: number) => void;
  /** A product chosen in the picker: one more of it. */
  adicionar: (item: Pick<ItemCatalogo, 'id' | 'nome' | 'unidade' | 'custo_medio'>) => void;
  sugerir: () => void;
  salvar: () => void;
  salvarEEnviar: () => void;
  /** Saves an editable order first, then opens the receiving dialog. */
  receber: () => void;
  setNovoFornecedor: (aberto: boolean) => void;
  /** The supplier made on the spot is chosen once the list is read again. */
  fornecedorSalvo: (id: Id | null) => void;
  fecharRecebimento: () => void;
  recebido: () => void;
  setCancelando: (aberto: boolean) => void;
  /** The confirmation's action: a failure stays in the confirmation. */
  cancelar: (c: Escritas) => Promise<void>;
}

export function usarPedido(idInicial: Id | null): EstadoPedido {
  const fornecedores = usarCarga(() => cmd.fornecedores(''), [], {falha: 'manter'});
  const [compra, setCompra] = useState<Compra | null>(null);
  const [cab, setCab] = useState<CabecalhoPedido>(CABECALHO_NOVO);
  const [linhas, setLinhas] = useState<LinhaPedido[]>([]);
  const [ok, setOk] = useState('');
  const [lendo, setLendo] = useState(idInicial !== null);
  const [novoFornecedor, setNovoFornecedor] = useState(false);
  const [recebendo, setRecebendo] = useState<Compra | null>(null);
  const [cancelando, setCancelando] = useState(false);
  // Each kind keeps its key. Saving, saving and sending, and receiving an order being edited all
  // start with the same save of the form: one key, so that none of them makes a second order.
  const acao = usarAcoes((c, passo: (c: Escritas) => Promise<void>) => passo(c));
  const {rodar: rodarAcao} = acao;
  const rodar = useCallback(
    (tipo: 'pedido' | 'ler' | 'sugerir', passo: (c: Escritas) => Promise<void>) =>
      void rodarAcao(tipo, passo),
    [rodarAcao],
  );
  const ultimo = usarUltimo();
  const mudar = (campos: Partial<CabecalhoPedido>) => setCab((a) => ({...a, ...campos}));

  /** Reads the order; its header and lines replace those on screen (the latest read only). */
  const ler = useCallback(
    async (id: Id): Promise<Compra> => {
      const vale = ultimo.novo();
      const c = await cmd.compra(id);
      if (vale()) {
        setCompra(c);
        setCab(cabecalhoDe(c));
        setLinhas(linhasDe(c));
      }
      return c;
    },
    [ultimo],
  );
  // A read that failed while the server could not be reached runs again once it answers.
  const [leitura, setLeitura] = useState(0);
  const falhouLeitura = usarRecarregarAoRetomar(useCallback(() => setLeitura((n) => n + 1), []));
  useEffect(() => {
    if (idInicial === null) return;
    // A failed read leaves only its error: an order never shown is never saved over.
    rodar('ler', async () => {
      try {
        await ler(idInicial);
      } catch (e) {
        falhouLeitura();
        throw e;
      }
      setLendo(false);
    });
  }, [idInicial, ler, rodar, falhouLeitura, leitura]);

  /** Saves the order as on screen and reads it back; the order's id from then on. */
  const gravar = async (c: Escritas): Promise<Compra> => {
    setOk('');
    acao.setErro('');
    if (!cab.fornecedor_id) throw ERRO_SEM_FORNECEDOR;
    const id = await c.compraSalvar(argumentoSalvar(cab, linhas));
    return ler(id);
  };

  const status = compra?.status ?? null;
  const edita = !lendo && editavel(status);
  return {
    compra,
    cab,
    linhas,
    fornecedores: fornecedores.dados ?? SEM_FORNECEDORES,
    lendo,
    edita,
    podeEnviar: !lendo && (status === null || status === 'rascunho'),
    podeReceber: !lendo && (editavel(status) || status === 'parcial') && linhas.length > 0,
    ocupado: acao.rodando,
    erro: acao.erro,
    ok,
    novoFornecedor,
    recebendo,
    cancelando,
    mudar,
    mudarLinha: (i, campos) => setLinhas((l) => l.map((x, j) => (j === i ? {...x, ...campos} : x))),
    removerLinha: (i) => setLinhas((l) => l.filter((_, j) => j !== i)),
    adicionar: (item) => setLinhas((l) => adicionarProduto(l, item, 1)),
    sugerir: () =>
      rodar('sugerir', async () => {
        setOk('');
        const precisam = (await cmd.sugestaoCompra()).filter((s) => s.sugerido > 0);
        if (!precisam.length) {
          setOk('Nenhum item precisa ser comprado agora.');
          return;
        }
        const catalogo = await cmd.catalogo({tipo: 'produto'});
        setLinhas((l) => adicionarSugestao(l, precisam, catalogo));
      }),
    salvar: () =>
      rodar('pedido', async (c) => {
        await gravar(c);
        setOk('Pedido salvo.');
      }),
    salvarEEnviar: () =>
      rodar('pedido', async (c) => {
        const salva = await gravar(c);
        await c.compraEnviar(salva.id);
        await ler(salva.id);
        setOk('Pedido marcado como enviado ao fornecedor.');
      }),
    receber: () =>
      rodar('pedido', async (c) => {
        setRecebendo(edita ? await gravar(c) : compra);
      }),
    setNovoFornecedor,
    fornecedorSalvo: (id) => {
      setNovoFornecedor(false);
      fornecedores.recarregar();
      if (id !== null) mudar({fornecedor_id: id});
    },
    fecharRecebimento: () => setRecebendo(null),
    recebido: () => {
      if (!recebendo) return;
      const id = recebendo.id;
      setRecebendo(null);
      rodar('ler', async () => {
        await ler(id);
        setOk('Recebimento registrado. Estoque e custo médio atualizados.');
      });
    },
    setCancelando,
    cancelar: async (c) => {
      if (!compra) return;
      setOk('');
      await c.compraCancelar(compra.id);
      await ler(compra.id);
    },
  };
}
