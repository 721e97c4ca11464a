import {describe, expect, it} from 'vitest';

import type {Compra, ItemCatalogo, ItemCompra} from '../../ponte';
import {adicionarProduto, adicionarSugestao, totalPedido, valorAPagar} from './pedido';

const produto = (id: number, custo_medio: number) =>
  ({id, nome: `P${id}`, unidade: 'UN', custo_medio}) as ItemCatalogo;

const linha = (id: number, qtd_pedida: number, qtd_recebida: number, custo_unit: number) =>
  ({
    id,
    catalogo_id: id,
    nome: `P${id}`,
    unidade: 'UN',
    qtd_pedida,
    qtd_recebida,
    custo_unit,
  }) as ItemCompra;

const compra = (itens: ItemCompra[], frete = 0, desconto = 0) =>
  ({id: 1, numero: 1, frete, desconto, itens}) as Compra;

describe('order lines', () => {
  it('adds to the line of the same product, else appends one at the average cost', () => {
    let linhas = adicionarProduto([], produto(1, 500), 1);
    linhas = adicionarProduto(linhas, produto(2, 800), 1);
    linhas = adicionarProduto(linhas, produto(1, 999), 2);
    expect(linhas.map((l) => [l.catalogo_id, l.qtd_pedida, l.custo_unit])).toEqual([
      [1, 3, 500],
      [2, 1, 800],
    ]);
    expect(totalPedido(linhas, 1000, 300)).toBe(3 * 500 + 800 + 1000 - 300);
    // A discount above the value is shown as computed.
    expect(totalPedido(linhas, 0, 5000)).toBe(-2700);
  });

  it('adds the suggestion twice without doubling, skipping items not found or not needed', () => {
    const catalogo = [produto(1, 500), produto(2, 800)];
    const sugestoes = [
      {catalogo_id: 1, sugerido: 4},
      {catalogo_id: 2, sugerido: 0},
      {catalogo_id: 9, sugerido: 3},
    ];
    const uma = adicionarSugestao([], sugestoes, catalogo);
    expect(adicionarSugestao(uma, sugestoes, catalogo)).toEqual(uma);
    expect(uma.map((l) => [l.catalogo_id, l.qtd_pedida])).toEqual([[1, 4]]);
  });
});

describe('receipt', () => {
  it('proposes freight minus discount on the first receipt only', () => {
    const primeira = compra([linha(1, 10, 0, 1000)], 1000, 500);
    expect(valorAPagar(primeira, new Map([[1, 10]]))).toBe(10500);
    const segunda = compra([linha(1, 10, 6, 1000)], 1000, 500);
    expect(valorAPagar(segunda, new Map([[1, 4]]))).toBe(4000);
    // Nothing arriving with a discount above the freight proposes 0, never a negative value.
    expect(valorAPagar(compra([linha(1, 2, 0, 100)], 0, 500), new Map([[1, 0]]))).toBe(0);
  });
});
