import {describe, expect, it} from 'vitest';

import type {OsRecebimento} from '../../../ponte';
import {vencimentoProposto} from './vencimento';

const recebimento = (vencimento: string, pago_em: string | null) =>
  ({vencimento, pago_em}) as OsRecebimento;

describe('vencimentoProposto', () => {
  it.each([
    ['no payment yet', [], '2027-01-17'],
    ['a paid one does not count', [recebimento('2026-12-17', '2026-12-17 10:00:00')], '2027-01-17'],
    ['a month after the last a prazo', [recebimento('2027-01-17', null)], '2027-02-17'],
    [
      'the latest of several, whatever their order',
      [recebimento('2027-03-31', null), recebimento('2027-01-17', null)],
      '2027-04-30',
    ],
    ['one overdue: a month after today', [recebimento('2026-11-01', null)], '2027-01-17'],
  ])('%s', (_, recebimentos, esperado) => {
    expect(vencimentoProposto({recebimentos}, '2026-12-17')).toBe(esperado);
  });
});
