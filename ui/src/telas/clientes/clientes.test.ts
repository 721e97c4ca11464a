import {describe, expect, it} from 'vitest';

import {clientePadrao} from '../../ponte';
import {contatoCliente} from '../../componentes/clientes/SeletorCliente';
import {documentoMarcado} from './FormularioCliente';
import {nomeAparelho} from './TabelaEquipamentos';
import {telefonesCliente} from './TelaClientes';

describe('documentoMarcado: red while typed only once whole and wrong', () => {
  it.each([
    ['', false],
    ['123.456.789-0', false], // 10 digits: judged on save
    ['123.456.789-00', true],
    ['529.982.247-25', false],
    ['11.222.333/0001-81', false],
    ['11.222.333/0001-82', true],
    ['12.ABC.345/01DE-35', false],
    ['12.ABC.345/01DE-36', true],
    ['12.abc.345/01de-35', false],
    ['12.ABC.345/01D', false], // 11 characters with a letter: a CNPJ not whole yet
  ])('%s → %s', (doc, marcado) => {
    expect(documentoMarcado(doc)).toBe(marcado);
  });
});

describe('the lines under a client and a device', () => {
  const c = (campos: object) => ({...clientePadrao(), ...campos});
  it.each([
    [{telefone: '(11) 1111-1111', whatsapp: '(11) 1111-1111'}, '(11) 1111-1111'],
    [
      {telefone: '(11) 1111-1111', whatsapp: '(11) 9 2222-2222'},
      '(11) 1111-1111 · (11) 9 2222-2222',
    ],
    [{telefone: '', whatsapp: '(11) 9 2222-2222'}, '(11) 9 2222-2222'],
    [{}, '—'],
  ])('telefonesCliente %o', (campos, esperado) => {
    expect(telefonesCliente(c(campos)).join(' · ')).toBe(esperado);
  });
  it.each([
    [
      {telefone: '(11) 1111-1111', whatsapp: '(11) 9 2222-2222', cpf_cnpj: '529.982.247-25'},
      '(11) 1111-1111 · 529.982.247-25',
    ],
    [{telefone: '', whatsapp: '(11) 9 2222-2222'}, '(11) 9 2222-2222'],
    [{cpf_cnpj: '11.222.333/0001-81'}, '11.222.333/0001-81'],
    [{}, ''],
  ])('contatoCliente %o', (campos, esperado) => {
    expect(contatoCliente(c(campos))).toBe(esperado);
  });
  it.each([
    ['Apple', 'iPhone 11', 'Apple iPhone 11'],
    ['', 'iPhone 11', 'iPhone 11'],
    ['Apple', '', 'Apple'],
  ])('nomeAparelho %s %s', (marca, modelo, esperado) => {
    expect(nomeAparelho({marca, modelo})).toBe(esperado);
  });
});
