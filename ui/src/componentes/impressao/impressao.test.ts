import {describe, expect, it} from 'vitest';

import {linhaContatos, linhaEndereco, linhaRegistros, nomeEmpresa, razaoEmpresa} from './empresa';
import {listaMarcadores, preencherMarcadores} from './marcadores';
import {empresaDeTeste, itemDeTeste, osDeTeste} from './osDeTeste';

const NBSP = '\u00a0';
const real = (t: string) => `R$${NBSP}${t}`;

describe('preencherMarcadores', () => {
  const os = osDeTeste({
    numero: 42,
    defeito_relatado: 'Tela quebrada',
    itens: [itemDeTeste('Troca de tela', 1, 35000), itemDeTeste('Película', 2, 2500)],
    desconto: 1000,
    total: 39000,
    previsao_entrega: '2026-03-10',
    garantia_dias: 90,
    garantia_ate: '2026-06-08',
    taxa_diagnostico: 5000,
  });
  const empresa = empresaDeTeste({nome_fantasia: 'Conserta Já', telefone: '(48) 3333-0000'});
  const preencher = (modelo: string) => preencherMarcadores(modelo, os, empresa);

  it.each([
    ['Olá {cliente}!', 'Olá Maria!'],
    ['{cliente_completo}', 'Maria da Silva'],
    ['OS {numero}', 'OS 000042'],
    ['{aparelho}', 'Samsung A52'],
    ['{defeito}', 'Tela quebrada'],
    [
      '{itens}',
      `• Troca de tela: ${real('350,00')}\n• 2x Película: ${real('50,00')}\n• Desconto: -${real('10,00')}`,
    ],
    ['{total}', real('390,00')],
    ['{previsao}', '10/03/2026'],
    ['{garantia_dias} dias', '90 dias'],
    ['até {garantia_ate}', 'até 08/06/2026'],
    ['{taxa}', real('50,00')],
    ['{empresa}', 'Conserta Já'],
    ['{telefone_empresa}', '(48) 3333-0000'],
    ['{numero}{numero}', '000042000042'],
    // Not markers of the table, or not matching the pattern: kept exactly.
    ['{CLIENTE} {Cliente}', '{CLIENTE} {Cliente}'],
    ['{desconhecido} {nome}', '{desconhecido} {nome}'],
    ['{constructor} {__proto__} {toString}', '{constructor} {__proto__} {toString}'],
    ['{ cliente } {cliente2} {} {{cliente}}', '{ cliente } {cliente2} {} {Maria}'],
    ['sem marcadores', 'sem marcadores'],
  ])('%j -> %j', (modelo, esperado) => expect(preencher(modelo)).toBe(esperado));

  it('does not fill a value again, nor read $ patterns in it', () => {
    const astuta = osDeTeste({
      cliente: {...os.cliente, nome: '{numero} $& $1 {total}'},
      defeito_relatado: '{cliente}',
    });
    expect(preencherMarcadores('{cliente_completo} / {defeito} / {numero}', astuta, empresa)).toBe(
      '{numero} $& $1 {total} / {cliente} / 000042',
    );
  });

  it.each([
    ['  Maria   da  Silva', 'Maria'],
    ['\tJoão\nPedro', 'João'],
    ['Cher', 'Cher'],
    ['', ''],
  ])('{cliente} of %j is %j', (nome, primeiro) => {
    const o = osDeTeste({cliente: {...os.cliente, nome}});
    expect(preencherMarcadores('{cliente}', o, empresa)).toBe(primeiro);
  });

  it('gives each empty value its stand-in', () => {
    const vazia = osDeTeste({
      equipamento: {...os.equipamento, marca: '', modelo: ' '},
      previsao_entrega: null,
      garantia_dias: 30,
      garantia_ate: null,
      taxa_diagnostico: 0,
    });
    const sem = empresaDeTeste({telefone: '(48) 3333-0000', whatsapp: '(48) 9 9999-0000'});
    expect(
      preencherMarcadores(
        '{aparelho}|{previsao}|{garantia_ate}|{taxa}|{empresa}|{telefone_empresa}|{itens}',
        vazia,
        sem,
      ),
    ).toBe('aparelho|a combinar|30 dias após a entrega|isenta|nossa assistência|(48) 9 9999-0000|');
    expect(
      preencherMarcadores(
        '{aparelho}',
        osDeTeste({equipamento: {...os.equipamento, marca: 'Apple', modelo: ''}}),
        sem,
      ),
    ).toBe('Apple');
  });

  it('{itens}: one item of quantity 1 without discount is one line without a quantity', () => {
    const um = osDeTeste({itens: [itemDeTeste('Limpeza', 1, 8000)], desconto: 0});
    expect(preencherMarcadores('{itens}', um, empresa)).toBe(`• Limpeza: ${real('80,00')}`);
  });

  it('lists every marker of the table once, each with a description', () => {
    const nomes = listaMarcadores.map((m) => m.marcador);
    expect(nomes[0]).toBe('{cliente}');
    expect(nomes).toHaveLength(13);
    expect(new Set(nomes).size).toBe(13);
    for (const {marcador, descricao} of listaMarcadores) {
      expect(descricao).not.toBe('');
      expect(preencher(marcador)).not.toBe(marcador);
    }
  });
});

describe('company lines', () => {
  it.each([
    [{}, '', '', ''],
    [
      {
        cnpj_cpf: '123.456.789-09',
        inscricao_estadual: '123',
        logradouro: 'Rua A',
        numero: '10',
        cidade: 'Floripa',
        uf: 'SC',
        telefone: '(48) 3333-0000',
        whatsapp: '(48) 3333-0000',
      },
      'CPF 123.456.789-09 · IE 123',
      'Rua A, 10 - Floripa/SC',
      '(48) 3333-0000',
    ],
    [
      {
        cnpj_cpf: '11.222.333/0001-81',
        inscricao_municipal: '9',
        numero: '10',
        complemento: 'Sala 2',
        bairro: 'Centro',
        uf: 'SC',
        cep: '88000-000',
        whatsapp: '(48) 9 9999-0000',
        email: 'a@b.com',
        site: 'b.com',
      },
      'CNPJ 11.222.333/0001-81 · IM 9',
      '10 - Sala 2 - Centro - SC - CEP 88000-000',
      'WhatsApp (48) 9 9999-0000 · a@b.com · b.com',
    ],
    [
      {logradouro: 'Rua B', cidade: 'Lages', telefone: '4833330000', whatsapp: '(48) 3333-0000'},
      '',
      'Rua B - Lages',
      '4833330000',
    ],
    [
      {telefone: '(48) 3333-0000', whatsapp: '(48) 9 9999-0000', inscricao_estadual: '  '},
      '',
      '',
      '(48) 3333-0000 · WhatsApp (48) 9 9999-0000',
    ],
  ])('%j', (campos, registros, endereco, contatos) => {
    const e = empresaDeTeste(campos);
    expect([linhaRegistros(e), linhaEndereco(e), linhaContatos(e)]).toEqual([
      registros,
      endereco,
      contatos,
    ]);
  });

  it.each([
    [{}, 'Sua assistência', ''],
    [{nome_fantasia: 'Conserta Já', razao_social: 'Conserta Já'}, 'Conserta Já', ''],
    [
      {nome_fantasia: 'Conserta Já', razao_social: 'CJ Reparos Ltda'},
      'Conserta Já',
      'CJ Reparos Ltda',
    ],
    [{razao_social: 'CJ Reparos Ltda'}, 'Sua assistência', 'CJ Reparos Ltda'],
  ])('name and legal name of %j', (campos, nome, razao) => {
    const e = empresaDeTeste(campos);
    expect([nomeEmpresa(e), razaoEmpresa(e)]).toEqual([nome, razao]);
  });
});
