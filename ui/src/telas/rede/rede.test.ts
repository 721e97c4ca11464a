import {describe, expect, it} from 'vitest';

import {compararVersoes} from '../../formatos/versoes';
import {qualAtualizar} from './VistaRede';

describe('versões da rede', () => {
  it('compara parte a parte, números como números', () => {
    const casos: [string, string, number][] = [
      ['1.0.2', '1.0.1', 1],
      ['1.0.10', '1.0.9', 1],
      ['1.0.1', '1.0.1', 0],
      ['1.0', '1.0.1', -1],
      ['2.0.0', '10.0.0', -1],
    ];
    for (const [a, b, esperado] of casos) {
      expect(compararVersoes(a, b)).toBe(esperado);
      expect(compararVersoes(b, a)).toBe(-esperado || 0);
    }
  });

  it('diz qual computador atualizar', () => {
    expect(qualAtualizar('1.0.0', '1.0.1')).toBe('atualize o terminal para a versão 1.0.1');
    expect(qualAtualizar('1.0.10', '1.0.9')).toBe('atualize o servidor para a versão 1.0.10');
  });
});
