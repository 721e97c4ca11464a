import {describe, expect, it} from 'vitest';

import type {ItemInventario} from '../../ponte';
import {
  contados,
  contagemDigitada,
  diferencaTexto,
  itemNovo,
  lerCodigo,
  mapaContagem,
  margem,
  mensagemFechamento,
  origemMovimento,
  partesContagem,
  passaFiltro,
  valorSaldo,
} from './estoque';

const item = (id: number, nome: string, codigo_barras = '', contado: number | null = null) =>
  ({
    catalogo_id: id,
    nome,
    codigo_barras,
    unidade: 'UN',
    saldo_sistema: 0,
    saldo_atual: 0,
    contado,
  }) satisfies ItemInventario;

describe('catalogue item', () => {
  it('starts a product with stock control and a service with commission', () => {
    expect(itemNovo('produto')).toMatchObject({
      tipo: 'produto',
      unidade: 'UN',
      controla_estoque: true,
      comissionavel: false,
      ativo: true,
    });
    expect(itemNovo('servico')).toMatchObject({controla_estoque: false, comissionavel: true});
  });

  it.each([
    [10000, 4000, 60],
    [300, 199, 34], // 33.67
    [200, 199, 1], // 0.5 rounds up
    [1000, 1500, -50],
    [0, 100, null],
    [100, 0, null],
  ])('margin of price %i over cost %i is %s', (preco, custo, esperado) => {
    expect(margem(preco, custo)).toBe(esperado);
  });

  it('values a negative balance at nothing', () => {
    expect(valorSaldo(3, 4000)).toBe(12000);
    expect(valorSaldo(-2, 4000)).toBe(0);
  });

  it('reads an origin with its number only when it has one', () => {
    expect(origemMovimento('venda', 7)).toBe('Venda nº 7');
    expect(origemMovimento('ajuste', null)).toBe('Ajuste manual');
    expect(origemMovimento('inventario', 2)).toBe('Inventário nº 2');
  });
});

describe('inventory count', () => {
  const itens = [item(1, 'Tela X', '789'), item(2, 'Bateria', ''), item(3, 'Cabo', '555', 4)];

  it('adds one per barcode read, and ignores an unknown or empty code', () => {
    let mapa = mapaContagem(itens);
    for (let i = 0; i < 3; i++) mapa = lerCodigo(itens, mapa, ' 789 ')!;
    expect(mapa.get(1)).toBe(3);
    expect(lerCodigo(itens, mapa, '555')!.get(3)).toBe(5);
    expect(lerCodigo(itens, mapa, '000')).toBeNull();
    // Bateria has no barcode: an empty read must not count it.
    expect(lerCodigo(itens, mapa, '  ')).toBeNull();
    expect(contados(mapa)).toBe(2);
  });

  it.each([
    ['', null],
    ['  ', null],
    ['5', 5],
    ['2.7', 2],
    ['-3', 0],
    ['abc', null],
  ])('a typed count %j is %s', (texto, esperado) => {
    expect(contagemDigitada(texto)).toBe(esperado);
  });

  it('saves a count in calls of at most what the core stores in one, in order', () => {
    const mapa = new Map<number, number | null>([
      [1, 3],
      [2, null],
      [3, 0],
      [4, 7],
      [5, null],
    ]);
    const ids = (parte: number) =>
      partesContagem(mapa, parte).map((p) => p.map((c) => c.catalogo_id));
    expect(ids(2)).toEqual([[1, 2], [3, 4], [5]]);
    expect(ids(5)).toEqual([[1, 2, 3, 4, 5]]);
    expect(partesContagem(mapa, 2)[0]).toEqual([
      {catalogo_id: 1, contado: 3},
      {catalogo_id: 2, contado: null},
    ]);
    // An empty count is still sent once: the core checks the count is open.
    expect(partesContagem(new Map(), 2)).toEqual([[]]);
  });

  it('filters by name in any case or by the exact barcode', () => {
    const nomes = (t: string) => itens.filter((i) => passaFiltro(i, t)).map((i) => i.nome);
    expect(nomes('')).toEqual(['Tela X', 'Bateria', 'Cabo']);
    expect(nomes('TELA')).toEqual(['Tela X']);
    expect(nomes(' 555 ')).toEqual(['Cabo']);
    expect(nomes('55')).toEqual([]);
  });

  it('shows the difference with its sign, and the closing message in singular or plural', () => {
    expect(diferencaTexto(null, 3)).toBe('—');
    expect(diferencaTexto(5, 3)).toBe('+2');
    expect(diferencaTexto(1, 3)).toBe('-2');
    expect(diferencaTexto(3, 3)).toBe('0');
    expect(mensagemFechamento(1)).toBe('Inventário fechado. 1 item ajustado.');
    expect(mensagemFechamento(0)).toBe('Inventário fechado. 0 itens ajustados.');
  });
});
