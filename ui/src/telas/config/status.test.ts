import {describe, expect, it} from 'vitest';

import type {StatusOs} from '../../ponte';
import {novoStatus, passosMover, regraPapel} from './status';

const st = (id: number, ordem: number, papel: string | null = null): StatusOs => ({
  id,
  nome: `S${id}`,
  cor: '#000000',
  ordem,
  papel,
  finaliza: false,
  qtd_os: 0,
});

describe('status settings', () => {
  const lista = [st(1, 1, 'aberta'), st(2, 2), st(3, 2), st(4, 5, 'pronta')];

  it.each([
    // [index, delta, saves as [id, ordem] pairs]
    [0, -1, null], // the first cannot go up
    [3, 1, null], // the last cannot go down
    [
      0,
      1,
      [
        [1, 2],
        [2, 1],
      ],
    ],
    [
      3,
      -1,
      [
        [4, 2],
        [3, 5],
      ],
    ],
    // Sharing an ordem with the neighbour: its own ordem plus the delta.
    [
      2,
      -1,
      [
        [3, 1],
        [2, 2],
      ],
    ],
    [
      1,
      1,
      [
        [2, 3],
        [3, 2],
      ],
    ],
  ] as const)('moving %i by %i', (i, delta, passos) => {
    const r = passosMover(lista, i, delta);
    expect(r && r.map((s) => [s.id, s.ordem])).toEqual(passos);
  });

  it('a move keeps the rest of each status as loaded', () => {
    const [a, b] = passosMover(lista, 0, 1)!;
    expect(a).toEqual({...lista[0], ordem: 2});
    expect(b).toEqual({...lista[1], ordem: 1});
  });

  it('a new status takes the ready status place, or 6 without one', () => {
    expect(novoStatus(lista)).toEqual({
      id: null,
      nome: 'Novo status',
      cor: '#0891b2',
      ordem: 5,
      papel: null,
      finaliza: false,
      qtd_os: 0,
    });
    expect(novoStatus([st(1, 1, 'aberta')]).ordem).toBe(6);
  });

  it.each([
    ['execucao', 'aprova o orçamento e baixa peças'],
    ['diagnostico', '—'],
    ['desconhecido', '—'],
  ])('rule of %s', (papel, texto) => expect(regraPapel(papel)).toBe(texto));
});
