import {describe, expect, it} from 'vitest';

import {empresaPadrao} from '../../ponte';
import {
  ERRO_DOCUMENTO,
  ERRO_NOME,
  ITENS_AMOSTRA,
  RELATORIO_AMOSTRA,
  empresaMudou,
  numeroInvalido,
  recusaEmpresa,
  totalItens,
} from './empresa';

describe('company form', () => {
  it.each([
    ['', false],
    ['11.222.333/0001-8', false], // 13 digits: no hint while typing
    ['11.222.333/0001-81', false],
    ['11.222.333/0001-82', true],
    ['529.982.247-25', false],
    ['529.982.247-24', true],
    ['111.111.111-11', true],
  ])('hint for %j: %s', (doc, invalido) => {
    expect(numeroInvalido(doc)).toBe(invalido);
  });

  it.each([
    [{nome_fantasia: '  '}, ERRO_NOME],
    // The name is checked before the number.
    [{nome_fantasia: '', cnpj_cpf: '11.222.333/0001-82'}, ERRO_NOME],
    [{nome_fantasia: 'Oficina', cnpj_cpf: '11.222.333/0001-82'}, ERRO_DOCUMENTO],
    // Too few digits shows no hint but is refused at saving.
    [{nome_fantasia: 'Oficina', cnpj_cpf: '11.222.333/0001'}, ERRO_DOCUMENTO],
    [{nome_fantasia: 'Oficina', cnpj_cpf: '11.222.333/0001-81'}, ''],
    [{nome_fantasia: 'Oficina'}, ''],
  ])('refusal of %j', (campos, erro) => {
    expect(recusaEmpresa({...empresaPadrao(), ...campos})).toBe(erro);
  });

  it('is changed when any one field differs, the logo included', () => {
    const salva = {...empresaPadrao(), nome_fantasia: 'Oficina'};
    expect(empresaMudou({...salva}, salva)).toBe(false);
    expect(empresaMudou({...salva, logo: 'data:image/png;base64,AA'}, salva)).toBe(true);
    expect(empresaMudou({...salva, uf: 'SC'}, salva)).toBe(true);
  });

  it('sample totals', () => {
    expect(totalItens(ITENS_AMOSTRA)).toBe(42500);
    expect(RELATORIO_AMOSTRA.reduce((s, r) => s + r[1], 0)).toBe(51);
    expect(RELATORIO_AMOSTRA.reduce((s, r) => s + r[2], 0)).toBe(1590900);
  });
});
