import {describe, expect, it} from 'vitest';

import type {FiltroPeriodo} from '../../ponte';
import {filtroEnviado, sinalLinha, somarDias, taxaDigitada, textoLembrete} from './contas';

describe('filtro enviado', () => {
  const f = (situacao: FiltroPeriodo['situacao'], fim: string): FiltroPeriodo => ({
    situacao,
    inicio: '2026-12-01',
    fim,
  });
  it.each([
    ['abertas', '', ''],
    ['abertas', '2026-12-10', '2026-12-10'],
    ['pagas', '', '2026-12-15'],
    ['todas', '', '2026-12-15'],
    ['pagas', '2026-12-05', '2026-12-05'],
  ] as const)('%s com fim "%s" envia fim "%s"', (situacao, fim, enviado) => {
    expect(filtroEnviado(f(situacao, fim), '2026-12-15')).toEqual(f(situacao, enviado));
  });
});

describe('dias do caixa', () => {
  it.each([
    ['2026-03-01', -1, '2026-02-28'],
    ['2024-03-01', -1, '2024-02-29'],
    ['2026-12-31', 1, '2027-01-01'],
    ['2027-01-01', -1, '2026-12-31'],
    ['2026-10-31', 1, '2026-11-01'],
  ])('%s %+d = %s', (data, n, esperado) => {
    expect(somarDias(data, n)).toBe(esperado);
  });

  it('sinal das linhas', () => {
    expect(
      ['recebimento', 'suprimento', 'pagamento', 'sangria'].map((t) => sinalLinha(t as never)),
    ).toEqual([1, 1, -1, -1]);
  });
});

describe('lembrete e troco', () => {
  it('usa o primeiro nome do cliente e as datas do Brasil', () => {
    expect(textoLembrete('Maria da Silva', 'PF', 15050, 'OS nº 000012', '2026-12-20')).toBe(
      'Olá, Maria! Lembrete: o valor de R$\u00a0150,50 referente à OS nº 000012 vence em 20/12/2026.',
    );
  });

  it('greets a company by its whole name', () => {
    expect(
      textoLembrete('Escritório Contábil Guimarães', 'PJ', 5000, 'Venda nº 3', '2026-12-20'),
    ).toMatch(/^Olá, Escritório Contábil Guimarães! Lembrete:/);
  });
});

it.each([
  ['3.5', 3.5],
  ['3,5', 3.5],
  ['0', 0],
  ['', 0],
  ['abc', 0],
  ['  ', 0],
])('taxa digitada "%s" é %d', (texto, taxa) => {
  expect(taxaDigitada(texto)).toBe(taxa);
});
