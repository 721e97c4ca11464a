import {describe, expect, it} from 'vitest';

import type {StatusOs} from '../../ponte';
import {itemDeTeste, osDeTeste} from '../impressao/osDeTeste';
import {
  linkWhatsapp,
  linkWhatsappValido,
  modeloPadrao,
  modelosOferecidos,
  telefoneWhatsapp,
  textoModelo,
} from './mensagens';

describe('telefoneWhatsapp', () => {
  it.each([
    ['(48) 9 9999-0000', '5548999990000'],
    ['048 99999-0000', '5548999990000'],
    ['0048999990000', '5548999990000'],
    ['(48) 3333-0000', '554833330000'],
    ['48 3333 0000', '554833330000'],
    ['+55 (48) 99999-0000', '5548999990000'],
    ['55 48 3333-0000', '554833330000'],
    ['351912345678', '351912345678'],
    ['3333-0000', ''],
    ['9 9999-0000', ''],
    ['1234567890123', '1234567890123'],
    ['12345678901234', ''],
    ['0', ''],
    ['', ''],
    ['sem número', ''],
    ['٤٨٩٩٩٩٩٠٠٠٠', ''],
    // With "+" the country code is there already: no 55 is added, 8 to 15 digits.
    ['+33612345678', '33612345678'],
    ['+33 6 12 34 56 78', '33612345678'],
    ['+1 (555) 123-4567', '15551234567'],
    ['+5548999990000', '5548999990000'],
    ['+12345678', '12345678'],
    ['+1234567', ''],
    ['+123456789012345', '123456789012345'],
    ['+1234567890123456', ''],
    ['+0612345678', ''],
  ])('%j -> %j', (texto, numero) => expect(telefoneWhatsapp(texto)).toBe(numero));

  it.each([8, 9, 10, 11, 12, 13, 14])('%i digits', (n) => {
    const digitos = '4'.repeat(n);
    const esperado = n === 10 || n === 11 ? `55${digitos}` : n === 12 || n === 13 ? digitos : '';
    expect(telefoneWhatsapp(digitos)).toBe(esperado);
  });
});

describe('linkWhatsapp', () => {
  it('encodes the message as a URI component, and decodes back unchanged', () => {
    const mensagem = 'Olá, João! Orçamento: R$ 1.234,56 & mais?\nLinha 2\r\n#50% = sim/não 👍';
    const link = linkWhatsapp('(48) 9 9999-0000', mensagem);
    expect(link).toBe(
      'https://wa.me/5548999990000?text=Ol%C3%A1%2C%20Jo%C3%A3o!%20Or%C3%A7amento%3A%20R%24%201.234%2C56' +
        '%20%26%20mais%3F%0ALinha%202%0D%0A%2350%25%20%3D%20sim%2Fn%C3%A3o%20%F0%9F%91%8D',
    );
    const url = new URL(link);
    expect([url.host, url.pathname, [...url.searchParams.keys()]]).toEqual([
      'wa.me',
      '/5548999990000',
      ['text'],
    ]);
    expect(url.searchParams.get('text')).toBe(mensagem);
    expect(linkWhatsappValido(link)).toBe(true);
  });

  it("keeps - _ . ! ~ * ' ( ) as they are", () => {
    expect(linkWhatsapp('48999990000', "a-b_c.d!e~f*g'h(i)")).toBe(
      "https://wa.me/5548999990000?text=a-b_c.d!e~f*g'h(i)",
    );
  });

  it('sends a foreign number as it was typed, without 55', () => {
    expect(linkWhatsapp('+33612345678', 'Oi')).toBe('https://wa.me/33612345678?text=Oi');
  });

  it('gives no link for an unusable number, and survives a broken character', () => {
    expect(linkWhatsapp('3333-0000', 'Oi')).toBe('');
    expect(linkWhatsapp('48999990000', 'a\uD83Db')).toBe(
      'https://wa.me/5548999990000?text=a%EF%BF%BDb',
    );
  });

  it.each([
    ['https://wa.me/5548999990000?text=Oi', true],
    ['https://wa.me/5548999990000?text=', true],
    ['http://wa.me/5548999990000?text=Oi', false],
    ['https://wa.me.evil.com/5548999990000?text=Oi', false],
    ['https://wa.me/5548999990000?text=Oi&x=1', false],
    ['https://wa.me/5548999990000?text=Oi#x', false],
    ['https://wa.me/48?text=Oi', false],
    ['https://wa.me/33612345678?text=Oi', true],
    ['https://wa.me/0612345678?text=Oi', false],
    ['file:///etc/passwd', false],
    ['', false],
  ])('the opener path accepts %j: %s', (link, aceito) => {
    expect(linkWhatsappValido(link)).toBe(aceito);
  });
});

const status = (papel: string | null): StatusOs => ({
  id: 9,
  nome: 'Da loja',
  cor: '#777777',
  ordem: 5,
  papel,
  finaliza: false,
  qtd_os: 1,
});

describe('which message', () => {
  const itens = [itemDeTeste('Tela', 1, 1000)];
  const aprovado_em = '2026-03-05 10:00:00';
  const recusado_em = '2026-03-06 11:00:00';
  it.each([
    ['refused', {recusado_em, status: status('entregue')}, 'devolucao'],
    [
      'awaiting approval',
      {status: status('aguardando_aprovacao'), itens, aprovado_em},
      'orcamento',
    ],
    ['ready', {status: status('pronta'), itens}, 'pronto'],
    ['delivered', {status: status('entregue'), itens}, 'garantia'],
    ['items under a shop status', {status: status(null), itens}, 'orcamento'],
    ['approved items', {status: status(null), itens, aprovado_em}, 'entrada'],
    ['new', {}, 'entrada'],
  ] as const)('modeloPadrao: %s -> %s', (_caso, m, modelo) => {
    expect(modeloPadrao(osDeTeste(m))).toBe(modelo);
  });

  it('offers the return only to a refused order, warranty and ready only to the others', () => {
    const abas = (m: object) => modelosOferecidos(osDeTeste(m)).map((x) => x.aba);
    expect(abas({})).toEqual(['Entrada', 'Orçamento', 'Aparelho pronto', 'Garantia']);
    expect(abas({recusado_em})).toEqual(['Entrada', 'Orçamento', 'Devolução']);
  });

  it('no longer says a returned device waits to be collected', () => {
    const padrao =
      'Olá, {cliente}! Como o orçamento do seu {aparelho} (OS {numero}) não foi aprovado, ' +
      'o aparelho já está disponível para retirada aqui na {empresa}, sem reparo. Taxa de ' +
      'diagnóstico: {taxa}.';
    const devolvida = osDeTeste({recusado_em, status: status('entregue')});
    expect(textoModelo('devolucao', devolvida, padrao)).toBe(
      'Olá, {cliente}! Como o orçamento do seu {aparelho} (OS {numero}) não foi aprovado, ' +
        'o aparelho foi devolvido sem reparo. Taxa de diagnóstico: {taxa}.',
    );
    // Before the return, and the shop's own texts, stay as written.
    const aRetirar = osDeTeste({recusado_em, status: status('devolucao')});
    expect(textoModelo('devolucao', aRetirar, padrao)).toBe(padrao);
    expect(textoModelo('devolucao', devolvida, 'Pode buscar, {cliente}.')).toBe(
      'Pode buscar, {cliente}.',
    );
    expect(textoModelo('entrada', devolvida, padrao)).toBe(padrao);
  });
});
