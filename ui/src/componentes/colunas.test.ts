import {describe, expect, it} from 'vitest';

import {type ColunaMedida, PISO_CEDE, repartirColunas} from './colunas';

const fixa = (w: number): ColunaMedida => ({tipo: 'fixa', minimo: w, natural: w});
const nome = (minimo: number, natural: number, duasLinhas = false): ColunaMedida => ({
  tipo: 'nome',
  minimo,
  natural,
  duasLinhas,
});
const cede = (minimo: number, natural: number): ColunaMedida => ({tipo: 'cede', minimo, natural});
const arredondar = (w: number[] | null) => w && w.map((x) => Math.round(x * 10) / 10);

describe('repartirColunas: names take the room the numbers do not need', () => {
  it.each([
    // Room for all: the names are whole and take what is left, by their share.
    ['all whole', [nome(60, 200), fixa(100), cede(50, 120)], 600, [380, 100, 120]],
    // Short of room: the yielding column keeps its share, the name the rest.
    ['a category yields', [nome(60, 400), cede(90, 230), fixa(120)], 500, [290, 90, 120]],
    [
      'a small share',
      [nome(60, 400), cede(40, 230), fixa(120)],
      500,
      [500 - 120 - PISO_CEDE, PISO_CEDE, 120],
    ],
    // The yielding column needs less than its share: it is whole, no more.
    ['short e-mail', [nome(60, 400), cede(40, 60), fixa(120)], 500, [320, 60, 120]],
    // Two names: the shorter whole, the longer the rest; then both level.
    ['model and client', [nome(120, 180), nome(70, 380), fixa(200)], 600, [180, 220, 200]],
    ['both cut, level', [nome(120, 330), nome(70, 380), fixa(300)], 600, [150, 150, 300]],
    // A two-line name is whole at about half its line, before the yielding columns grow.
    ['two lines', [nome(100, 300, true), cede(80, 400), fixa(200)], 500, [200, 100, 200]],
    ['one line when room', [nome(100, 300, true), cede(80, 90), fixa(200)], 700, [410, 90, 200]],
    // Nothing shrinks: the rest is shared by the text.
    ['only fixed', [fixa(100), fixa(300)], 800, [200, 600]],
  ])('%s', (_, colunas, largura, esperado) => {
    const w = repartirColunas(colunas, largura);
    expect(arredondar(w)).toEqual(esperado);
    expect(w!.reduce((s, x) => s + x, 0)).toBeCloseTo(largura);
  });

  it('leaves the browser its own rule where the fixed columns do not fit', () => {
    expect(repartirColunas([fixa(300), nome(50, 200), fixa(300)], 620)).toBeNull();
    expect(repartirColunas([], 500)).toBeNull();
  });
});
