import {describe, expect, it} from 'vitest';

import type {OsResumo, StatusOs} from '../../ponte';
import {
  FILTRO_INICIAL,
  LIMITE_LISTA,
  colunasQuadro,
  corteEntregues,
  filtrosQuadro,
  horaMinuto,
  linhasQuadro,
} from './quadro';

function os(numero: number, status: Partial<OsResumo> = {}): OsResumo {
  return {
    id: numero * 10,
    numero,
    cliente_id: 1,
    cliente_nome: 'Cliente',
    cliente_telefone: '',
    equipamento: 'Aparelho',
    serie_imei: '',
    status_id: 1,
    status_nome: 'Aberta',
    status_cor: '#64748b',
    finalizada: false,
    prioridade: 'normal',
    defeito_relatado: '',
    previsao_entrega: null,
    total: 0,
    tecnicos: '',
    atrasada: false,
    criado_em: '2026-01-01 10:00:00',
    data_entrega: null,
    ...status,
  };
}

const entregue = (numero: number, data: string | null) =>
  os(numero, {finalizada: true, status_id: 8, data_entrega: data});

describe('linhasQuadro', () => {
  const corte = '2026-03-03';

  it.each([
    ['an open order', os(1), true],
    ['delivered on the cut-off day', entregue(2, '2026-03-03'), true],
    ['delivered the day before the cut-off', entregue(3, '2026-03-02'), false],
    ['delivered with a time after the date', entregue(4, '2026-03-03 18:30:00'), true],
    ['closed without a delivery date (cancelled)', entregue(5, null), false],
  ])('%s: on the board = %s', (_, linha, fica) => {
    expect(linhasQuadro([], [linha], corte).map((l) => l.numero)).toEqual(
      fica ? [linha.numero] : [],
    );
  });

  it('merges the open list with the recent one, each order once, newest number first', () => {
    const abertas = [os(9), os(3), os(1)];
    const recentes = [entregue(12, '2026-03-05'), os(9), entregue(11, '2026-01-01'), os(7)];
    expect(linhasQuadro(abertas, recentes, corte).map((l) => l.numero)).toEqual([12, 9, 7, 3, 1]);
  });

  it('keeps old open orders that the recent list left out, within the limit', () => {
    const recentes = Array.from({length: LIMITE_LISTA}, (_, i) => entregue(5000 - i, '2025-01-01'));
    const abertas = [os(2), os(1)];
    expect(linhasQuadro(abertas, recentes, corte).map((l) => l.numero)).toEqual([2, 1]);

    const muitas = Array.from({length: LIMITE_LISTA + 5}, (_, i) => os(i + 1));
    const linhas = linhasQuadro(muitas, [], corte);
    expect(linhas).toHaveLength(LIMITE_LISTA);
    expect(linhas[0].numero).toBe(LIMITE_LISTA + 5);
  });
});

describe('corteEntregues', () => {
  it.each([
    [new Date(2026, 2, 10, 23, 59), '2026-03-03'],
    [new Date(2026, 2, 3, 0, 1), '2026-02-24'],
    [new Date(2026, 0, 4, 12), '2025-12-28'],
  ])('%s -> %s (local clock)', (agora, corte) => expect(corteEntregues(agora)).toBe(corte));
});

it('horaMinuto pads hours and minutes', () => {
  expect(horaMinuto(new Date(2026, 0, 1, 7, 5))).toBe('07:05');
  expect(horaMinuto(new Date(2026, 0, 1, 23, 59))).toBe('23:59');
});

it('colunasQuadro: open statuses and the delivered one, in the list order; cancelled left out', () => {
  const s = (id: number, papel: string | null, finaliza: boolean): StatusOs => ({
    id,
    nome: `S${id}`,
    cor: '#000000',
    ordem: id,
    papel,
    finaliza,
    qtd_os: 0,
  });
  const status = [
    s(1, 'aberta', false),
    s(8, 'entregue', true),
    s(9, 'cancelada', true),
    s(20, null, false),
  ];
  expect(colunasQuadro(status).map((c) => c.id)).toEqual([1, 8, 20]);
});

it('filtrosQuadro: only the search and the technician narrow the board', () => {
  const pagina = {
    ...FILTRO_INICIAL,
    busca: 'joão',
    tecnico_id: 4,
    status_id: 2,
    inicio: '2026-01-01',
    fim: '2026-01-31',
    abertas: false,
  };
  const base = {busca: 'joão', tecnico_id: 4, status_id: null, inicio: null, fim: null};
  expect(filtrosQuadro(pagina)).toEqual([
    {...base, abertas: true},
    {...base, abertas: false},
  ]);
});
