import {describe, expect, it} from 'vitest';

import {
  ERRO_PRAZO_SEM_CLIENTE as SEM_CLIENTE,
  ERRO_TROCO_SO_DINHEIRO as SO_DINHEIRO,
  type FormaEscolhida,
  type LinhaCarrinho,
  type LinhaPagamento,
  adicionarItem,
  destinoVenda,
  lancarPagamento,
  totais,
  vendaIn,
} from './venda';

const dinheiro: FormaEscolhida = {id: 1, nome: 'Dinheiro'};
const DINHEIRO: FormaEscolhida = {id: 1, nome: 'DINHEIRO'};
const cartao: FormaEscolhida = {id: 3, nome: 'Cartão de débito'};
const especie: FormaEscolhida = {id: 5, nome: 'Dinheiro em espécie'};

describe('lancarPagamento: the payment launched and the change it leaves', () => {
  it.each([
    // forma, typed, missing, client -> launched, change (or the refusal, or nothing), cash handed over
    ['cash above what is missing', dinheiro, 5000, 3250, 0, 3250, 1750, 5000],
    ['cash of any letter case', DINHEIRO, 5000, 3250, 0, 3250, 1750, 5000],
    ['cash exactly', dinheiro, 3250, 3250, 0, 3250, 0, 3250],
    ['cash short of it', dinheiro, 2000, 3250, 0, 2000, 0, 2000],
    ['card exactly', cartao, 3250, 3250, 0, 3250, 0, null],
    ['card short of it', cartao, 1000, 3250, 0, 1000, 0, null],
    ['card above it', cartao, 3251, 3250, 0, SO_DINHEIRO, 0, null],
    ['a method only named like cash, above it', especie, 5000, 3250, 0, SO_DINHEIRO, 0, null],
    ['credit without a client', 'prazo', 3250, 3250, 0, SEM_CLIENTE, 0, null],
    ['credit above it, with a client', 'prazo', 5000, 3250, 7, 3250, 0, null],
    ['no amount', dinheiro, 0, 3250, 0, null, 0, null],
    ['nothing missing', dinheiro, 5000, 0, 0, null, 0, null],
    ['more paid than the total', 'prazo', 5000, -100, 0, null, 0, null],
  ] as const)('%s', (_caso, forma, valor, falta, clienteId, lancado, troco, dado) => {
    const r = lancarPagamento({forma, valor, falta, clienteId, vencimento: '2027-01-15'});
    if (lancado === null) return expect(r).toBeNull();
    if (typeof lancado === 'string') return expect(r).toEqual({erro: lancado});
    expect(r).toEqual({
      pagamento: {
        forma_pagamento_id: forma === 'prazo' ? null : forma.id,
        valor: lancado,
        a_prazo: forma === 'prazo',
        vencimento: forma === 'prazo' ? '2027-01-15' : null,
        valor_dado: dado,
        forma_nome: forma === 'prazo' ? 'A prazo' : forma.nome,
      },
      troco,
    });
  });
});

const linha = (numero: number, qtd: number, valor_unit: number, desconto = 0): LinhaCarrinho => ({
  numero,
  catalogo_id: numero,
  descricao: `Item ${numero}`,
  qtd,
  valor_unit,
  desconto,
  disponivel: null,
});
const pago = (valor: number): LinhaPagamento => ({
  forma_pagamento_id: 1,
  valor,
  a_prazo: false,
  vencimento: null,
  valor_dado: valor + 450,
  forma_nome: 'Dinheiro',
});

describe('totais', () => {
  it.each([
    ['line discounts', [linha(1, 2, 2990, 500), linha(2, 1, 1500)], 0, [], 6980, 6980, 6980],
    ['a sale discount', [linha(1, 2, 2990, 500), linha(2, 1, 1500)], 100, [5000], 6980, 6880, 1880],
    ['a discount above the subtotal', [linha(1, 1, 1000)], 1500, [], 1000, 0, 0],
    ['a discount raised after paying', [linha(1, 1, 1000)], 200, [1000], 1000, 800, -200],
    ['an empty cart', [], 0, [], 0, 0, 0],
  ])('%s', (_caso, linhas, desconto, pagamentos, subtotal, total, falta) => {
    const t = totais(linhas, desconto, pagamentos.map(pago));
    expect(t).toEqual({subtotal, total, pago: total - falta, falta});
  });
});

describe('adicionarItem', () => {
  const cabo = {id: 10, nome: 'Cabo', preco: 2990, controla_estoque: true, disponivel: 3};
  const servico = {id: 11, nome: 'Limpeza', preco: 5000, controla_estoque: false, disponivel: 0};

  it('puts the same item on its line once more and a new one at the end, with its stock', () => {
    let linhas = adicionarItem([], cabo, 1);
    linhas = adicionarItem(linhas, servico, 2);
    linhas = adicionarItem(linhas, cabo, 3);
    expect(linhas.map((l) => [l.numero, l.catalogo_id, l.qtd, l.valor_unit, l.disponivel])).toEqual(
      [
        [1, 10, 2, 2990, 3],
        [2, 11, 1, 5000, null],
      ],
    );
  });

  it('never merges with a loose item', () => {
    const avulso: LinhaCarrinho = {...linha(1, 1, 100), catalogo_id: null};
    expect(adicionarItem([avulso], cabo, 2)).toHaveLength(2);
  });
});

it('vendaIn sends exactly the keys of the record, no client as null', () => {
  const v = vendaIn(0, 100, [{...linha(4, 2, 300, 50), disponivel: 1}], [pago(550)]);
  expect(v).toEqual({
    cliente_id: null,
    desconto: 100,
    itens: [{catalogo_id: 4, descricao: 'Item 4', qtd: 2, valor_unit: 300, desconto: 50}],
    pagamentos: [
      {forma_pagamento_id: 1, valor: 550, a_prazo: false, vencimento: null, valor_dado: 1000},
    ],
  });
  expect(vendaIn(7, 0, [], []).cliente_id).toBe(7);
});

describe('destinoVenda: where the finished sale says its money went', () => {
  const pago = (valor: number) => ({
    forma_nome: 'PIX',
    valor,
    vencimento: null,
    pago_em: '2026-03-02',
    valor_dado: null,
    troco: 0,
  });
  const prazo = (valor: number) => ({
    forma_nome: null,
    valor,
    vencimento: '2026-04-02',
    pago_em: null,
    valor_dado: null,
    troco: 0,
  });
  it.each([
    ['paid in full', [pago(5000)], 'O estoque já foi baixado e o valor entrou no caixa do dia.'],
    [
      'a total of zero, no payment',
      [],
      'O estoque já foi baixado e o valor entrou no caixa do dia.',
    ],
    [
      'all on credit',
      [prazo(5000)],
      'O estoque já foi baixado e o valor a prazo ficou em Contas a receber.',
    ],
    [
      'part paid, part on credit',
      [pago(2000), prazo(3000)],
      'O estoque já foi baixado, R$\u00a020,00 entrou no caixa do dia e o valor a prazo ' +
        '(R$\u00a030,00) ficou em Contas a receber.',
    ],
  ])('%s', (_, pagamentos, texto) => expect(destinoVenda(pagamentos)).toBe(texto));
});
