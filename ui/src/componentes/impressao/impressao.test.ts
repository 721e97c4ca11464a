import {readFileSync} from 'node:fs';

import {describe, expect, it, vi} from 'vitest';

import type {OsRecebimento, StatusOs} from '../../ponte';
import {
  condicoesDocumento,
  dataDocumento,
  descricaoAparelho,
  documentoPadrao,
  documentosOferecidos,
  fraseDevolucao,
  fraseGarantia,
  garantiaSemEntrega,
  linhaPagamento,
  tituloDocumento,
} from './documentosOs';

import {alturaRolo, escalaA4, regraPagina} from './DocumentoImpresso';
import {recebidoETroco, separarFim} from './cupom';
import {linhaContatos, linhaEndereco, linhaRegistros, nomeEmpresa, razaoEmpresa} from './empresa';
import {listaMarcadores, preencherMarcadores} from './marcadores';
import {nomeDocumento} from './nomeDocumento';
import {pedacos} from './quebras';
import {levarUltimas} from './TabelaFolha';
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

  it.each<[string, string, 'PF' | 'PJ']>([
    ['  Maria   da  Silva', 'Maria', 'PF'],
    ['\tJoão\nPedro', 'João', 'PF'],
    ['Cher', 'Cher', 'PF'],
    ['', '', 'PF'],
    // A company is greeted by its whole name.
    [' Escritório Contábil Guimarães & Filhos ', 'Escritório Contábil Guimarães & Filhos', 'PJ'],
  ])('{cliente} of %j is %j', (nome, primeiro, tipo) => {
    const o = osDeTeste({cliente: {...os.cliente, nome, tipo}});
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

const status = (papel: string | null): StatusOs => ({
  id: 9,
  nome: 'Da loja',
  cor: '#777777',
  ordem: 5,
  papel,
  finaliza: false,
  qtd_os: 1,
});

describe('service-order documents', () => {
  const item = [itemDeTeste('Tela', 1, 1000)];
  it.each([
    ['delivered', {status: status('entregue'), itens: item}, 'entrega'],
    ['awaiting approval', {status: status('aguardando_aprovacao')}, 'orcamento'],
    ['items, not approved, shop status', {status: status(null), itens: item}, 'orcamento'],
    ['items, approved', {itens: item, aprovado_em: '2026-03-05 10:00:00'}, 'entrada'],
    [
      'ready, approved',
      {status: status('pronta'), itens: item, aprovado_em: '2026-03-05 10:00:00'},
      'entrada',
    ],
    ['no items', {status: status('em_analise')}, 'entrada'],
  ] as const)('documentoPadrao: %s -> %s', (_caso, m, doc) => {
    expect(documentoPadrao(osDeTeste(m))).toBe(doc);
  });

  it('offers four tabs, or three with the delivery as a return once refused', () => {
    expect(documentosOferecidos(osDeTeste()).map((d) => d.aba)).toEqual([
      'Entrada',
      'Orçamento',
      'Entrega',
      'Termo de garantia',
    ]);
    const recusada = osDeTeste({recusado_em: '2026-03-06 11:00:00'});
    expect(documentosOferecidos(recusada)).toEqual([
      {id: 'entrada', aba: 'Entrada'},
      {id: 'orcamento', aba: 'Orçamento'},
      {id: 'entrega', aba: 'Devolução'},
    ]);
    expect(tituloDocumento(recusada, 'entrega')).toBe('Comprovante de devolução');
    expect(tituloDocumento(osDeTeste(), 'entrega')).toBe('Comprovante de entrega');
    expect(tituloDocumento(osDeTeste(), 'entrada')).toBe('Ordem de serviço · Entrada');
  });

  it('dates each document', () => {
    vi.useFakeTimers({now: new Date(2026, 4, 20, 15, 0)});
    try {
      const aberta = osDeTeste({criado_em: '2026-03-04 09:15:00'});
      const entregue = osDeTeste({data_entrega: '2026-03-12', garantia_ate: '2026-06-10'});
      expect(
        (['entrada', 'orcamento', 'entrega', 'garantia'] as const).map((d) => [
          dataDocumento(aberta, d),
          dataDocumento(entregue, d),
        ]),
      ).toEqual([
        ['04/03/2026 09:15', '04/03/2026 09:15'],
        ['20/05/2026', '20/05/2026'],
        ['20/05/2026', '12/03/2026'],
        ['20/05/2026', '12/03/2026'],
      ]);
    } finally {
      vi.useRealTimers();
    }
  });

  it('warranty sentence and the not-yet-delivered notice', () => {
    const entregue = osDeTeste({data_entrega: '2026-03-12', garantia_ate: '2026-06-10'});
    const aberta = osDeTeste();
    expect(fraseGarantia(entregue)).toBe('90 dias, de 12/03/2026 até 10/06/2026.');
    expect(fraseGarantia(aberta)).toBe('90 dias, a contar da data de entrega.');
    expect(
      (['entrada', 'orcamento', 'entrega', 'garantia'] as const).map((d) => [
        garantiaSemEntrega(aberta, d),
        garantiaSemEntrega(entregue, d),
        garantiaSemEntrega(osDeTeste({recusado_em: '2026-03-06 11:00:00'}), d),
      ]),
    ).toEqual([
      [false, false, false],
      [false, false, false],
      [true, false, false],
      [true, false, false],
    ]);
  });

  it.each([
    ['Cliente achou caro', ' (Cliente achou caro)'],
    ['Cliente achou caro.', ' (Cliente achou caro)'],
    ['  Vai pensar...  ', ' (Vai pensar)'],
    ['Achou caro?', ' (Achou caro?)'],
    ['.', ''],
    ['', ''],
  ])("the return's sentence with the reason %j: one stop at its end", (motivo, entre) => {
    expect(fraseDevolucao(osDeTeste({motivo_recusa: motivo}))).toBe(
      `Orçamento não aprovado pelo cliente${entre}. Nenhum serviço foi executado.`,
    );
  });

  it('conditions: the texts record filled, or the fixed return declaration', () => {
    const textos = {
      termo_garantia: 'Garantia de {garantia_dias} dias pela {empresa}.',
      condicoes_entrada: 'OS {numero}',
      condicoes_orcamento: 'Validade 7 dias.',
      condicoes_entrega: '',
      wa_entrada: '',
      wa_orcamento: '',
      wa_pronto: '',
      wa_garantia: '',
      wa_devolucao: '',
    };
    const e = empresaDeTeste({nome_fantasia: 'Conserta Já'});
    const os = osDeTeste();
    expect(condicoesDocumento(os, 'garantia', textos, e)).toBe(
      'Garantia de 90 dias pela Conserta Já.',
    );
    expect(condicoesDocumento(os, 'entrada', textos, e)).toBe('OS 000042');
    expect(condicoesDocumento(os, 'entrega', textos, e)).toBe('');
    expect(condicoesDocumento(osDeTeste({recusado_em: '2026-03-06'}), 'entrega', textos, e)).toBe(
      'Declaro que recebi de volta o aparelho descrito acima, sem reparo, no mesmo estado em que foi deixado.',
    );
  });

  it.each([
    [{pago_em: '2026-03-12 10:00:00', forma_nome: 'PIX', valor: 15000}, `PIX: ${real('150,00')}`],
    [{pago_em: '2026-03-12 10:00:00', forma_nome: null, valor: 100}, `Pago: ${real('1,00')}`],
    [
      {pago_em: null, vencimento: '2026-04-12', valor: 5000},
      `A prazo: ${real('50,00')}, vence em 12/04/2026`,
    ],
  ])('payment line %j', (m, linha) => {
    const r = {
      id: 1,
      taxa: 0,
      forma_pagamento_id: null,
      observacao: '',
      usuario_nome: null,
      criado_em: '',
      vencimento: null,
      forma_nome: null,
      ...m,
    } as OsRecebimento;
    expect(linhaPagamento(r)).toBe(linha);
  });

  it.each([
    [{tipo_nome: 'Celular', marca: 'Samsung', modelo: 'A52'}, 'Celular Samsung A52'],
    [{tipo_nome: null, marca: '', modelo: 'X1'}, 'X1'],
    [{tipo_nome: 'Notebook', marca: ' ', modelo: ''}, 'Notebook'],
  ])('device %j', (m, texto) => {
    expect(descricaoAparelho({...osDeTeste().equipamento, ...m})).toBe(texto);
  });
});

describe('nomeDocumento', () => {
  it.each([
    ['Termo de garantia', 'OS nº 000123', 'OS 000123 - Termo de garantia'],
    ['Comprovante de venda', 'Venda nº 45', 'Venda 45 - Comprovante de venda'],
    ['Caixa do dia', '12/05/2026', 'Caixa do dia 12/05/2026'],
    [
      'Relatório de comissões',
      '01/05/2026 a 31/05/2026',
      'Relatório de comissões 01/05/2026 a 31/05/2026',
    ],
    ['Aparelhos parados', '30+ dias', 'Aparelhos parados 30+ dias'],
    ['Estoque abaixo do mínimo', undefined, 'Estoque abaixo do mínimo'],
    ['Estoque abaixo do mínimo', '', 'Estoque abaixo do mínimo'],
  ])('%s · %s', (titulo, numero, nome) => {
    expect(nomeDocumento(titulo, numero)).toBe(nome);
  });

  // An order's documents are printed on both papers: the roll's copy is another file, another job.
  it.each([
    ['Termo de garantia', 'OS nº 000001', 'OS 000001 - Termo de garantia (cupom 80 mm)'],
    [
      'Comprovante de devolução',
      'OS nº 000123',
      'OS 000123 - Comprovante de devolução (cupom 80 mm)',
    ],
    ['Caixa do dia', '12/05/2026', 'Caixa do dia 12/05/2026 (cupom 80 mm)'],
  ])('%s · %s on the roll', (titulo, numero, nome) => {
    expect(nomeDocumento(titulo, numero, true)).toBe(nome);
  });
});

/**
 * The cases of one paper in the program's table of a printed document's measures, which the program
 * is held to as well (tests/shell/casca_teste.cpp): each line's fields after the paper's name.
 */
function casosMedidas(papel: 'rolo' | 'a4'): string[][] {
  const tabela = new URL('../../../../tests/shell/medidas_impressao.casos', import.meta.url);
  const casos = readFileSync(tabela, 'utf8')
    .split('\n')
    .map((linha) => linha.trim().split(/\s+/))
    .filter(([nome]) => nome === papel)
    .map(([, ...campos]) => campos);
  expect(casos).not.toEqual([]);
  return casos;
}

describe("the roll's length", () => {
  // By the program's rule: the page's rule for a browser's print agrees with the program's.
  it.each(casosMedidas('rolo'))('%s px', (px, comprimento, pontos) => {
    const altura = alturaRolo(Number(px));
    const esperada = comprimento.endsWith('pt')
      ? (parseFloat(comprimento) * 25.4) / 72
      : parseFloat(comprimento);
    expect(altura).toBeCloseTo(esperada, 9);
    expect(regraPagina('cupom', altura)).toBe(`@page { size: 80mm ${pontos}pt; margin: 6pt 0; }`);
  });
  it("leaves a sheet's size and margins alone", () => {
    expect(regraPagina('a4', 120)).toBe('@page { size: A4; margin: 12mm; }');
  });
});

describe("the sheet's scale", () => {
  // By the program's rule: a document a little longer than its sheet is drawn smaller, to fit it.
  it.each(casosMedidas('a4'))('%s px', (px, escala) => {
    expect(escalaA4(Number(px))).toBeCloseTo(Number(escala), 6);
  });
});

describe('where an address wraps', () => {
  const quebras = (texto: string) => pedacos(texto).map((p) => p.join('|'));
  it.each([
    // An e-mail before its "@", its domain whole under it.
    ['atendimento@oficinasaojoaobatista.com.br', ['atendimento|@oficinasaojoaobatista.com.br']],
    // A site before a ".", never before the last two letters.
    ['www.oficinasaojoaobatista.com.br', ['www|.oficinasaojoaobatista|.com.br']],
    ['oficinasaojoaobatista.com.br', ['oficinasaojoaobatista|.com.br']],
    // Where a side would keep a letter or two, no break.
    ['jo@consertaja.com.br', ['jo@consertaja.com.br']],
    ['contato@br', ['contato@br']],
    ['9h às 18h.', ['9h', ' ', 'às', ' ', '18h.']],
    ['R$ 1.000,00', ['R$', ' ', '1.000,00']],
  ])('%s', (texto, partes) => {
    expect(quebras(texto)).toEqual(partes);
  });
  it('keeps the blanks and line breaks of a text', () => {
    expect(pedacos('Fale: a@exemplo.com.br\nObrigado').flat().join('')).toBe(
      'Fale: a@exemplo.com.br\nObrigado',
    );
  });
});

describe('the last rows of a long table and what closes it', () => {
  // Sheets of 1000 px, a header of 30 px, rows of 20 px from 100 px down: the first sheet holds
  // 45 rows (to 1000 px), each next one 48 (30 + 48 × 20 = 990 px).
  const linhas = (n: number, altura = 20) =>
    Array.from({length: n}, (_, i) => ({topo: 100 + i * altura, base: 100 + (i + 1) * altura}));
  const medida = (n: number, depois: number, altura = 20) => {
    const l = linhas(n, altura);
    return {linhas: l, cabecalho: 30, fim: l[l.length - 1].base + depois};
  };
  it.each([
    ['one sheet, what follows fits', medida(40, 150), false],
    ['drawn smaller onto one sheet', medida(44, 150), false],
    ['the totals under the last rows of the second sheet', medida(60, 150), false],
    ['the totals alone on a third sheet', medida(93, 150), true],
    ['only the footer alone on the next sheet', medida(93, 20), true],
    // 92 rows end at 1970 px of the second sheet: 20 px fit, 24 px leave under 8 to spare.
    ['the footer fits with room to spare', medida(92, 20), false],
    ['the footer fits only to the pixel', medida(92, 24), true],
    // 95 rows: two on the third sheet, then the totals; 96: three.
    ['two rows with the totals', medida(95, 150), true],
    ['three rows with the totals', medida(96, 150), false],
    // Rows of two lines: the first sheet holds 22, the second 24 (30 + 24 × 40 = 990).
    ['rows of two lines', medida(46, 80, 40), true],
    ['too few rows to move', {linhas: linhas(3), cabecalho: 30, fim: 2000}, false],
  ])('%s', (_, m, levar) => {
    expect(levarUltimas(m, 1000)).toBe(levar);
  });
});

describe('a roll line keeps its last words together beside the value', () => {
  it.each([
    ['2x Pasta térmica Arctic MX-4 4 g', ['2x Pasta térmica Arctic ', 'MX-4 4 g']],
    ['1x Tela LCD iPhone 11 com aro', ['1x Tela LCD iPhone ', '11 com aro']],
    ['1x Película de vidro 3D', ['1x Película de ', 'vidro 3D']],
    // A long last word stands alone already; the first word never joins.
    ['1x Carregador', ['1x ', 'Carregador']],
    ['Limpeza', ['', 'Limpeza']],
    ['1x Cabo', ['1x ', 'Cabo']],
    // The kept end never grows past a line's good share.
    ['1x Kit reparo abcdefghijklmnopq r', ['1x Kit reparo abcdefghijklmnopq ', 'r']],
  ])('%j', (texto, partes) => {
    expect(separarFim(texto)).toEqual(partes);
    expect(partes.join('')).toBe(texto);
  });
});

describe('what a cash payment prints under its line', () => {
  it.each([
    [
      {valor_dado: 10000, troco: 3020},
      [
        ['Recebido', 'R$\u00a0100,00'],
        ['Troco', 'R$\u00a030,20'],
      ],
    ],
    [
      {valor_dado: 6980, troco: 0},
      [
        ['Recebido', 'R$\u00a069,80'],
        ['Troco', 'R$\u00a00,00'],
      ],
    ],
    [{valor_dado: null, troco: 0}, []],
  ])('%o', (p, linhas) => {
    expect(recebidoETroco(p).map((l) => [l.rotulo, l.valor])).toEqual(linhas);
  });
});
