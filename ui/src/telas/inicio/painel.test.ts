import {describe, expect, it} from 'vitest';

import type {PainelFinanceiro} from '../../ponte';
import {larguraBarra, linhaRecebido} from './painel';

const NBSP = '\u00a0';

describe('linhaRecebido', () => {
  const f = (recebido_mes: number, taxas_mes: number, recebido_hoje: number): PainelFinanceiro => ({
    recebido_mes,
    taxas_mes,
    recebido_hoje,
    vendido_mes: 0,
    a_receber_vencido: 0,
    a_pagar_ate_hoje: 0,
  });
  it.each([
    ['no fees: today only', f(10000, 0, 2500), `hoje: R$${NBSP}25,00`],
    ['fees: the net first', f(10000, 350, 0), `líquido R$${NBSP}96,50 · hoje: R$${NBSP}0,00`],
  ])('%s', (_, fin, linha) => expect(linhaRecebido(fin)).toBe(linha));
});

it.each([
  [0, 0, 0],
  [3, 0, 0],
  [1, 4, 25],
  [4, 4, 100],
])('larguraBarra(%i, %i) = %i%%', (qtd, total, pct) => expect(larguraBarra(qtd, total)).toBe(pct));
