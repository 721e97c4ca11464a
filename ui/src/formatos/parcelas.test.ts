import {describe, expect, it} from 'vitest';

import {planoParcelas, previaParcelas} from './parcelas';

// The plans of the core's own test of parcelas_gerar (tests/nucleo/parcelas_teste.cpp): the page
// previews exactly the payables the core writes.
describe('planoParcelas: the split the core makes', () => {
  it.each([
    [
      10000,
      3,
      '2025-01-31',
      [
        ['1/3', 3334, '2025-01-31'],
        ['2/3', 3333, '2025-02-28'],
        ['3/3', 3333, '2025-03-31'],
      ],
    ],
    [10000, 1, '2025-06-15', [['1/1', 10000, '2025-06-15']]],
    [
      100,
      3,
      '2024-01-30',
      [
        ['1/3', 34, '2024-01-30'],
        ['2/3', 33, '2024-02-29'],
        ['3/3', 33, '2024-03-30'],
      ],
    ],
    [
      5,
      7,
      '2025-10-31',
      [
        ['1/7', 5, '2025-10-31'],
        ['2/7', 0, '2025-11-30'],
        ['3/7', 0, '2025-12-31'],
        ['4/7', 0, '2026-01-31'],
        ['5/7', 0, '2026-02-28'],
        ['6/7', 0, '2026-03-31'],
        ['7/7', 0, '2026-04-30'],
      ],
    ],
    // The remainder keeps the amount's sign, as the core's division does.
    [
      -10000,
      3,
      '2025-01-10',
      [
        ['1/3', -3334, '2025-01-10'],
        ['2/3', -3333, '2025-02-10'],
        ['3/3', -3333, '2025-03-10'],
      ],
    ],
    [
      -5,
      2,
      '2025-01-10',
      [
        ['1/2', -3, '2025-01-10'],
        ['2/2', -2, '2025-02-10'],
      ],
    ],
    [
      200,
      2,
      '9999-11-30',
      [
        ['1/2', 100, '9999-11-30'],
        ['2/2', 100, '9999-12-30'],
      ],
    ],
    // The receiving of R$ 745,00 in three.
    [
      74500,
      3,
      '2027-01-15',
      [
        ['1/3', 24834, '2027-01-15'],
        ['2/3', 24833, '2027-02-15'],
        ['3/3', 24833, '2027-03-15'],
      ],
    ],
  ] as const)('%d em %d de %s', (valor, n, primeiro, esperadas) => {
    expect(planoParcelas(valor, n, primeiro)).toEqual(
      esperadas.map(([parcela, v, vencimento]) => ({parcela, valor: v, vencimento})),
    );
  });

  it('sixty from 29 February add up, months counted from the first date', () => {
    const p = planoParcelas(1000001, 60, '2024-02-29');
    expect(p).toHaveLength(60);
    expect(p.reduce((s, x) => s + x.valor, 0)).toBe(1000001);
    expect(p.map((x) => x.parcela)).toEqual(p.map((_, i) => `${i + 1}/60`));
    expect([p[0].valor, p[1].valor]).toEqual([16666 + 41, 16666]);
    expect([1, 12, 13, 48, 59].map((i) => p[i].vencimento)).toEqual([
      '2024-03-29',
      '2025-02-28',
      '2025-03-29',
      '2028-02-29',
      '2029-01-29',
    ]);
  });

  it.each([0, 61, 2.5, NaN])('makes no plan of %d instalments', (n) => {
    expect(planoParcelas(1000, n, '2025-01-01')).toEqual([]);
  });
});

describe('previaParcelas', () => {
  it.each([
    [
      74500,
      3,
      '2027-01-15',
      '1× de R$\u00a0248,34 e 2× de R$\u00a0248,33, a última em 15/03/2027.',
    ],
    [10000, 2, '2026-01-31', '2× de R$\u00a050,00, a última em 28/02/2026.'],
    [5, 7, '2025-10-31', '1× de R$\u00a00,05 e 6× de R$\u00a00,00, a última em 30/04/2026.'],
    [10001, 2, '2026-01-10', '1× de R$\u00a050,01 e 1× de R$\u00a050,00, a última em 10/02/2026.'],
    // Nothing to preview.
    [10000, 1, '2026-01-10', ''],
    [0, 3, '2026-01-10', ''],
    [100, 3, '', ''],
    // A year of five digits is no date: no plan is shown for it.
    [10000, 3, '12026-01-15', ''],
    [10000, 3, '2026-02-30', ''],
    [10000, 61, '2026-01-10', ''],
    [10000, 215012027, '2026-01-10', ''],
  ])('%d em %d de %s: "%s"', (valor, n, primeiro, texto) => {
    expect(previaParcelas(valor, n, primeiro)).toBe(texto);
  });
});
