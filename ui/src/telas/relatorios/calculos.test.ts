import {describe, expect, it} from 'vitest';

import type {ItemCatalogo, RelFaturamento} from '../../ponte';
import {regraComissao, ticketMedio, valorEstoque} from './calculos';

const fat = (vendido_vendas: number, qtd_vendas: number, vendido_os = 0, qtd_os = 0) =>
  ({vendido_os, vendido_vendas, qtd_os, qtd_vendas}) as RelFaturamento;

describe('ticket médio', () => {
  it.each([
    ['três vendas de 10,00, 10,00 e 10,01', fat(3001, 3), 1000],
    ['sem venda nem OS', fat(0, 0), 0],
    ['meio centavo arredonda para cima', fat(3, 2), 2],
    ['OS e vendas juntas', fat(1000, 1, 2001, 2), 1000],
  ])('%s', (_, r, esperado) => {
    expect(ticketMedio(r)).toBe(esperado);
  });
});

describe('valor do estoque', () => {
  const item = (
    nome: string,
    fisico: number,
    custo_medio: number,
    preco: number,
    controla = true,
  ) => ({nome, fisico, custo_medio, preco, controla_estoque: controla}) as ItemCatalogo;
  it('conta saldo negativo como zero e deixa de fora o que não controla estoque', () => {
    const r = valorEstoque([
      item('Tela', 3, 5000, 9000),
      item('Bateria', -2, 4000, 7000),
      item('Película', 10, 100, 500, false),
    ]);
    expect(r.produtos.map((p) => p.nome)).toEqual(['Tela', 'Bateria']);
    expect([r.custo, r.venda]).toEqual([15000, 27000]);
  });
});

it('regra da comissão: percentual com ponto, ou "fixo"', () => {
  expect(regraComissao({comissao_tipo: 'pct', comissao_pct: 10.5})).toBe('10.5%');
  expect(regraComissao({comissao_tipo: 'pct', comissao_pct: 10})).toBe('10%');
  expect(regraComissao({comissao_tipo: 'fixo', comissao_pct: 0})).toBe('fixo');
});
