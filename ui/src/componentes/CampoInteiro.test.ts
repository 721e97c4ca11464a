import {describe, expect, it} from 'vitest';

import {DIGITOS_QUANTIDADE, limitarDigitos} from './CampoInteiro';

describe('limitarDigitos: a quantity takes no more digits than the core accepts', () => {
  it.each([
    ['as typed', '1234567890', '123456789', '1234567890'],
    ['one digit more: cut', '12345678901', '1234567890', '1234567890'],
    ['thirty digits pasted: the first ten', '9'.repeat(30), '', '9'.repeat(10)],
    ['negative', '-123456789012', '-12', '-1234567890'],
    ['an exponent beyond: refused', '1e30', '1', '1'],
    ['an exponent within', '1e5', '1', '1e5'],
    ['empty', '', '5', ''],
  ])('%s', (_, texto, antes, esperado) => {
    expect(limitarDigitos(texto, antes, DIGITOS_QUANTIDADE)).toBe(esperado);
  });
});
