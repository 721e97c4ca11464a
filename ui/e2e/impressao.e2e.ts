// Printing and WhatsApp messages of a service order, on the test page, fed by the core's answers.
import {execFileSync} from 'node:child_process';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import type {Locator, Page} from 'playwright-core';

import {LINHAS_COM_FECHO} from '../src/componentes/impressao/TabelaFolha';
import {type Ponte, TELAS, expect, fotografar, test} from './apoio/ambiente';
import {criarFornecedor, hojeLoja, imprimirPdf, plano} from './apoio/dadosFinanceiro';
import {pedirCompra} from './apoio/nomesLongos';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {produto} from './modelos/ModeloEstoque';
import {ModeloImpressao, gruposDaLinha, regrasSeguidas} from './modelos/ModeloImpressao';
import {ModeloPdv} from './modelos/ModeloPdv';
import type {ModeloTela} from './modelos/ModeloTela';

const LOGO = `data:image/png;base64,${readFileSync(
  new URL('../src/assets/logo.png', import.meta.url),
).toString('base64')}`;

const NOME_LONGO = 'Maria Aparecida dos Santos Albuquerque de Oliveira e Vasconcellos Ferreira';

/** The intake check-list: items that name what works and items that name a defect. */
const CHECKLIST = [
  {item: 'Liga', resp: 'sim'},
  {item: 'Tela trincada', resp: 'nao'},
  {item: 'Molhado / oxidado', resp: 'sim'},
  {item: 'Touch funciona', resp: 'nao'},
  {item: 'Câmera funciona', resp: ''},
];

const REGISTROS = ['CNPJ 11.222.333/0001-81', 'IE 255.123.456', 'IM 98.765-4'];
const CONTATOS = [
  '(48) 3333-0000',
  'WhatsApp (48) 9 9999-0000',
  'contato@consertaja.com.br',
  'consertaja.com.br',
];

interface Semeadas {
  entregue: number;
  aberta: number;
  recusada: number;
}

/** A shop with its full header, one client and three orders: delivered, open and refused. */
async function semear(ponte: Ponte): Promise<Semeadas> {
  await ponte.primeiroUso();
  await ponte.chamar('empresa_salvar', {
    e: {
      nome_fantasia: 'Conserta Já Assistência Técnica',
      razao_social: 'CJ Reparos Eletrônicos Ltda',
      cnpj_cpf: '11.222.333/0001-81',
      inscricao_estadual: '255.123.456',
      inscricao_municipal: '98.765-4',
      responsavel: 'Ana',
      telefone: '(48) 3333-0000',
      whatsapp: '(48) 9 9999-0000',
      email: 'contato@consertaja.com.br',
      site: 'consertaja.com.br',
      cep: '88010-000',
      logradouro: 'Rua Felipe Schmidt',
      numero: '515',
      complemento: 'Sala 3',
      bairro: 'Centro',
      cidade: 'Florianópolis',
      uf: 'SC',
      texto_rodape: 'Atendimento de segunda a sexta, 9h às 18h.\nObrigado pela preferência!',
      logo: LOGO,
    },
  });
  const cliente = await ponte.chamar('cliente_salvar', {
    x: {
      id: null,
      tipo: 'PF',
      nome: `  ${NOME_LONGO}`,
      cpf_cnpj: '529.982.247-25',
      telefone: '(48) 3222-1111',
      whatsapp: '(48) 9 8888-7777',
      email: 'maria@exemplo.com',
      endereco: 'Rua das Flores, 100 - Trindade - Florianópolis/SC',
      observacoes: '',
    },
  });
  const equipamento = await ponte.chamar('equipamento_salvar', {
    e: {
      id: null,
      cliente_id: cliente,
      tipo_id: null,
      marca: 'Samsung',
      modelo: 'Galaxy A52',
      serie_imei: '356789012345678',
      senha: null,
      acessorios: 'capa e carregador',
      observacoes: '',
    },
  });
  const criar = (defeito: string) =>
    ponte.chamar('os_criar', {
      n: {
        cliente_id: cliente,
        equipamento_id: equipamento,
        defeito_relatado: defeito,
        checklist_entrada: CHECKLIST,
        obs_entrada: 'Riscos na tampa traseira',
        prioridade: 'alta',
        previsao_entrega: '2030-01-20',
        tecnico_id: null,
        os_origem_id: null,
      },
    });
  const item = (osId: number, descricao: string, qtd: number, valor_unit: number, desconto = 0) =>
    ponte.chamar('os_item_salvar', {
      osId,
      x: {
        id: null,
        tipo: 'servico',
        catalogo_id: null,
        descricao,
        qtd,
        valor_unit,
        desconto,
        comissionavel: true,
      },
    });
  const status = await ponte.chamar('status_os_listar');
  const papel = (p: string) => status.find((s) => s.papel === p)!.id!;

  const entregue = await criar('Tela não acende depois de uma queda');
  await item(
    entregue,
    'Troca de display original com moldura e adesivo de vedação',
    1,
    45000,
    1500,
  );
  for (const [n, descricao] of [
    'Limpeza química da placa',
    'Película de vidro 3D',
    'Capa antichoque',
    'Troca do conector de carga',
    'Troca da bateria',
    'Atualização de sistema',
    'Backup de dados',
    'Troca do alto-falante',
    'Troca da câmera frontal',
    'Parafusos',
    'Teste de rede e sinal',
  ].entries()) {
    await item(entregue, descricao, n === 9 ? 4 : 1, 1000 + n * 1500);
  }
  await ponte.chamar('os_atualizar', {
    id: entregue,
    d: {
      prioridade: 'alta',
      defeito_relatado: 'Tela não acende depois de uma queda',
      checklist_entrada: CHECKLIST,
      obs_entrada: 'Riscos na tampa traseira',
      diagnostico: 'Display danificado.\nConector da bateria oxidado.',
      laudo: 'Troca do display e limpeza da placa.\nTestes de carga e câmera feitos.',
      previsao_entrega: '2030-01-20',
      garantia_dias: 90,
      numero_nota: '',
      desconto: 2000,
    },
  });
  const os = await ponte.chamar('os_obter', {id: entregue});
  const formas = await ponte.chamar('formas_pagamento_listar');
  await ponte.chamar('os_aprovar', {id: entregue});
  await ponte.chamar('os_recebimento_adicionar', {
    osId: entregue,
    r: {
      valor: 20000,
      forma_pagamento_id: formas[0].id,
      a_prazo: false,
      vencimento: null,
      observacao: '',
    },
  });
  await ponte.chamar('os_recebimento_adicionar', {
    osId: entregue,
    r: {
      valor: os.total - 20000,
      forma_pagamento_id: null,
      a_prazo: true,
      vencimento: '2030-02-15',
      observacao: '',
    },
  });
  await ponte.chamar('os_mudar_status', {id: entregue, statusId: papel('entregue')});

  const aberta = await criar('Não carrega');
  await item(aberta, 'Troca do conector de carga', 1, 12000);

  const recusada = await criar('Liga e desliga sozinho');
  await item(recusada, 'Troca da placa principal', 1, 98000);
  // A reason written as a sentence, with its stop: the return's sentence keeps one.
  await ponte.chamar('os_recusar', {id: recusada, taxa: 5000, motivo: 'Cliente achou caro.'});
  return {entregue, aberta, recusada};
}

test('the four documents and the return, on A4 and on the roll, as the print area prints them', async ({
  ponte,
  pagina,
}) => {
  const {entregue, recusada} = await semear(ponte);
  const tela = await ModeloImpressao.abrir(pagina, ponte.url, entregue);
  const d = await tela.imprimir();
  expect(await d.documento.rotulos()).toEqual([
    'Entrada',
    'Orçamento',
    'Entrega',
    'Termo de garantia',
  ]);
  expect(await d.documento.escolhida()).toBe('Entrega');
  await d.previa.waitFor();
  expect((await d.raiz.boundingBox())?.width).toBe(920);
  await fotografar(pagina, 'impressao-dialogo-entrega-a4');

  const {numero} = await ponte.chamar('os_obter', {id: entregue});
  const numero6 = String(numero).padStart(6, '0');
  for (const formato of ['A4', 'Cupom 80 mm']) {
    await d.formato.escolher(formato);
    for (const [doc, id, titulo] of [
      ['Entrada', 'entrada', 'Ordem de serviço · Entrada'],
      ['Orçamento', 'orcamento', 'Orçamento'],
      ['Entrega', 'entrega', 'Comprovante de entrega'],
      ['Termo de garantia', 'garantia', 'Termo de garantia'],
    ]) {
      await d.documento.escolher(doc);
      const nome = `impressao-os-${id}-${formato === 'A4' ? 'a4' : 'cupom'}`;
      const folha = await d.salvarPdf(nome);
      expect(folha.paginas).toBeGreaterThan(0);
      // One rule between sections, and no line starting or ending with a "·".
      expect(await regrasSeguidas(pagina)).toBe(0);
      expect(folha.linhas.filter((l) => /^\s*·|·$/.test(l))).toEqual([]);
      if (formato === 'A4') {
        expect([folha.largura, folha.altura]).toEqual([210, 297]);
        expect(await d.nomeImpresso()).toBe(`OS ${numero6} - ${titulo}`);
      } else {
        expect([folha.largura, folha.paginas]).toEqual([80, 1]);
        // The roll's 72 mm in the middle of its 80 mm, where a thermal printer prints (a word's
        // box starts a few hundredths of a millimetre before its first letter).
        expect(Math.abs(folha.margemEsquerda - folha.margemDireita)).toBeLessThanOrEqual(0.5);
        expect(Math.min(folha.margemEsquerda, folha.margemDireita)).toBeGreaterThanOrEqual(3.9);
        // Its own name: another file and another job than the same document on A4.
        expect(await d.nomeImpresso()).toBe(`OS ${numero6} - ${titulo} (cupom 80 mm)`);
      }
    }
  }
  await d.fechar();

  // The preview is the document itself: the warranty runs from the delivery day.
  const os = await ponte.chamar('os_obter', {
    id: entregue,
  });
  const br = (d: string | null) => d!.slice(0, 10).split('-').reverse().join('/');
  await d.raiz.waitFor({state: 'detached'});
  const d2 = await tela.imprimir('garantia');
  await d2.formato.escolher('A4');
  expect(await d2.previa.textContent()).toContain(
    `Garantia: 90 dias, de ${br(os.data_entrega)} até ${br(os.garantia_ate)}.`,
  );
  expect(await d2.previa.locator('th').allTextContents()).toEqual(['Descrição', 'Qtd']);
  expect(await d2.aviso.count()).toBe(0);
  await d2.fechar();

  const r = await ModeloImpressao.abrir(pagina, ponte.url, recusada);
  const dr = await r.imprimir('entrega');
  expect(await dr.documento.rotulos()).toEqual(['Entrada', 'Orçamento', 'Devolução']);
  await dr.previa.waitFor();
  for (const formato of ['A4', 'Cupom 80 mm']) {
    await dr.formato.escolher(formato);
    await dr.salvarPdf(`impressao-os-devolucao-${formato === 'A4' ? 'a4' : 'cupom'}`);
  }
  await dr.formato.escolher('A4');
  const devolucao = (await dr.previa.textContent()) ?? '';
  for (const trecho of [
    'Comprovante de devolução',
    'Orçamento não aprovado pelo cliente (Cliente achou caro). Nenhum serviço foi executado.',
    `Taxa de diagnóstico: R$\u00a050,00`,
    'Declaro que recebi de volta o aparelho descrito acima, sem reparo, no mesmo estado em que foi deixado.',
  ]) {
    expect(devolucao).toContain(trecho);
  }
  expect(devolucao).not.toContain('Serviços e peças');
  expect(devolucao).not.toContain('Garantia:');
  expect(await dr.aviso.count()).toBe(0);

  // The refused estimate still shows what its items came to, and says it was not approved.
  await dr.documento.escolher('Orçamento');
  for (const formato of ['A4', 'Cupom 80 mm']) {
    await dr.formato.escolher(formato);
    const texto = (await dr.previa.textContent()) ?? '';
    expect(texto).toMatch(/Total\s*R\$\u00a0980,00|TOTALR\$\u00a0980,00/);
    expect(texto).toContain('Orçamento não aprovado');
    expect(texto).toContain('Cliente achou caro');
    expect(texto).toContain('Taxa de diagnóstico: R$\u00a050,00');
    expect(texto).toContain('Assinatura do cliente');
    expect(texto).not.toContain('Aprovo o orçamento');
  }
});

/** Holds the answers of one business command until `soltar` is called, or answers an error. */
async function segurar(pagina: Page, url: string, comando: string, erro?: string) {
  let soltar = () => undefined as void;
  const solto = new Promise<void>((r) => (soltar = r));
  await pagina.route(`${url}/ponte/chamar`, async (rota) => {
    if ((rota.request().postDataJSON() as {cmd: string}).cmd !== comando) return rota.continue();
    if (erro) return rota.fulfill({json: {erro}});
    await solto;
    return rota.continue();
  });
  return () => soltar();
}

test('print dialog: print waits for the texts, paper remembered, notice before delivery', async ({
  ponte,
  pagina,
}) => {
  const {aberta} = await semear(ponte);
  await pagina.addInitScript(() => {
    const w = window as unknown as {print: () => void; impressoes: number};
    w.impressoes = 0;
    w.print = () => void w.impressoes++;
  });
  const soltar = await segurar(pagina, ponte.url, 'textos_obter');
  const tela = await ModeloImpressao.abrir(pagina, ponte.url, aberta);
  const d = await tela.imprimir();
  // An order with an estimate not yet approved opens on the estimate, on A4 while nothing is stored.
  expect(await d.documento.escolhida()).toBe('Orçamento');
  expect(await d.formato.escolhida()).toBe('A4');
  expect(await d.botaoImprimir.isDisabled()).toBe(true);
  expect(await d.previa.count()).toBe(0);
  soltar();
  await d.previa.waitFor();
  expect(await d.botaoImprimir.isEnabled()).toBe(true);
  expect(await d.texto('Para PDF, escolha "Salvar como PDF" na janela de impressão.').count()).toBe(
    1,
  );

  for (const [doc, aviso] of [
    ['Entrega', true],
    ['Termo de garantia', true],
    ['Entrada', false],
    ['Orçamento', false],
  ] as const) {
    await d.documento.escolher(doc);
    expect(await d.aviso.allTextContents()).toEqual(
      aviso
        ? ['A OS ainda não foi entregue: a garantia sai como "a contar da data de entrega".']
        : [],
    );
  }
  await d.documento.escolher('Entrega');
  expect(await d.previa.textContent()).toContain('Garantia: 90 dias, a contar da data de entrega.');
  await fotografar(pagina, 'impressao-dialogo-aviso');

  await d.formato.escolher('Cupom 80 mm');
  expect(await pagina.evaluate(() => localStorage.getItem('zevuruz-formato-os'))).toBe('cupom');
  // The print area outside the application root follows the dialog, with the roll's page rule.
  const area = pagina.locator('body > .area-impressao');
  expect(await area.locator('.doc').getAttribute('class')).toBe('doc doc-cupom');
  expect(await area.locator('.doc-titulo').textContent()).toBe('Comprovante de entrega');
  const regras = () =>
    pagina.evaluate(() => [...document.head.querySelectorAll('style')].map((s) => s.textContent));
  expect((await regras()).filter((r) => r?.startsWith('@page'))).toEqual([
    expect.stringMatching(/^@page \{ size: 80mm \d+pt; margin: 6pt 0; \}$/),
  ]);
  // Paper: only the print area shows, in the light colours even when the screen is dark.
  await pagina.evaluate(() => (document.documentElement.dataset.modo = 'escuro'));
  const aparencia = () =>
    pagina.evaluate(() => ({
      fundo: getComputedStyle(document.documentElement).getPropertyValue('--bg').trim(),
      raiz: getComputedStyle(document.getElementById('root')!).display,
      dialogo: getComputedStyle(document.querySelector('.modal-fundo')!).display,
      area: getComputedStyle(document.querySelector('.area-impressao')!).visibility,
    }));
  expect(await aparencia()).toEqual({
    fundo: '#0e131b',
    raiz: 'block',
    dialogo: 'flex',
    area: 'hidden',
  });
  await pagina.emulateMedia({media: 'print'});
  expect(await aparencia()).toEqual({
    fundo: '#f4f6fa',
    raiz: 'none',
    dialogo: 'none',
    area: 'visible',
  });
  await pagina.emulateMedia({media: 'screen'});
  await pagina.evaluate(() => (document.documentElement.dataset.modo = 'claro'));
  await d.botaoImprimir.click();
  expect(await pagina.evaluate(() => (window as unknown as {impressoes: number}).impressoes)).toBe(
    1,
  );
  await fotografar(pagina, 'impressao-dialogo-cupom');
  // Once printed, the focus is on "Fechar": Enter closes instead of printing again.
  expect(await d.botaoRodape('Fechar').evaluate((b) => b === document.activeElement)).toBe(true);
  await pagina.keyboard.press('Enter');
  await d.raiz.waitFor({state: 'detached'});
  expect(await pagina.evaluate(() => (window as unknown as {impressoes: number}).impressoes)).toBe(
    1,
  );
  expect(await area.count()).toBe(0);
  expect((await regras()).filter((r) => r?.startsWith('@page'))).toEqual([]);

  const outra = await tela.imprimir('entrada');
  expect(await outra.documento.escolhida()).toBe('Entrada');
  expect(await outra.formato.escolhida()).toBe('Cupom 80 mm');
  await outra.fechar();

  await pagina.unrouteAll();
  await segurar(pagina, ponte.url, 'textos_obter', 'Falha ao ler os textos.');
  const falha = await tela.imprimir();
  await expect.poll(() => falha.erro.textContent()).toBe('Falha ao ler os textos.');
  expect(await falha.botaoImprimir.isDisabled()).toBe(true);
  expect(await falha.previa.count()).toBe(0);
});

test('the printed header keeps its lines, and the check-list is marked as the screen colours it', async ({
  ponte,
  pagina,
}) => {
  const {entregue} = await semear(ponte);
  // The screen's meaning of each answer: the colour of the detail's intake check-list.
  await pagina.goto(`${ponte.url}/vitrine/?detalhe=${entregue}`);
  // (Its answer buttons while the order may be edited, its labels once it may not.)
  const itens = pagina.locator('.checklist-item');
  await itens.first().waitFor();
  const sentidos: string[] = [];
  for (const {item} of CHECKLIST) {
    const linha = itens.filter({has: pagina.getByText(item, {exact: true})});
    const classe =
      (await linha.locator('.chk.ativo, .etiqueta').first().getAttribute('class')) ?? '';
    sentidos.push(/\balerta\b/.test(classe) ? 'alerta' : /\b(bom|pos)\b/.test(classe) ? 'bom' : '');
  }
  expect(sentidos).toEqual(['bom', 'bom', 'alerta', 'alerta', '']);
  const sinal: Record<string, string> = {bom: '☑', alerta: '☒', '': '☐'};
  const resposta: Record<string, string> = {sim: ': sim', nao: ': não', '': ''};
  const marcas = CHECKLIST.map((c, n) => `${sinal[sentidos[n]]} ${c.item}${resposta[c.resp]}`);

  const tela = await ModeloImpressao.abrir(pagina, ponte.url, entregue);
  const d = await tela.imprimir('entrada');
  await d.previa.waitFor();
  for (const [formato, doc, registros, contatos] of [
    // On A4 the company's lines keep their room beside a short title and a long one alike (the
    // long one wraps): the registrations fit their line, the contacts wrap between their parts.
    ['A4', 'Orçamento', [REGISTROS], [CONTATOS.slice(0, 2), CONTATOS.slice(2)]],
    ['A4', 'Entrada', [REGISTROS], [CONTATOS.slice(0, 2), CONTATOS.slice(2)]],
    // On the roll each wraps between its parts.
    [
      'Cupom 80 mm',
      'Entrada',
      [REGISTROS.slice(0, 1), REGISTROS.slice(1)],
      CONTATOS.map((c) => [c]),
    ],
  ] as const) {
    await d.formato.escolher(formato);
    await d.documento.escolher(doc);
    const a4 = formato === 'A4';
    const folha = await d.salvarPdf(
      `impressao-cabecalho-${doc.toLowerCase()}-${a4 ? 'a4' : 'cupom'}`,
    );
    // The company block at the left of the sheet, the document's name at its right.
    const linhas = folha.linhas.map((l) => l.trim().split(/\s{3,}/)[0]);
    // Each line whole where it fits, else wrapped between its parts without the "·" there.
    expect(gruposDaLinha(linhas, REGISTROS)).toEqual(registros);
    expect(gruposDaLinha(linhas, CONTATOS)).toEqual(contatos);
    expect(folha.linhas.filter((l) => /^\s*·|·\s*$/.test(l))).toEqual([]);
    if (doc !== 'Entrada') continue;
    // The A4 sheet lists every item, the roll the answered ones.
    const texto = folha.linhas.join('\n');
    for (const [n, marca] of marcas.entries()) {
      if (a4 || CHECKLIST[n].resp) expect(texto).toContain(marca);
      else expect(texto).not.toContain(CHECKLIST[n].item);
    }
  }
  await d.fechar();
});

test('a receipt draws one rule where a section is empty; after a print Enter goes on, never prints again', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await ponte.chamar('catalogo_salvar', {
    x: {
      id: null,
      tipo: 'produto',
      nome: 'Bateria Moto G84 5000 mAh',
      codigo_barras: '7890000000024',
      categoria: '',
      unidade: 'un',
      preco: 8990,
      custo_medio: 0,
      estoque_minimo: 0,
      controla_estoque: true,
      comissionavel: false,
      ativo: true,
      estoque_inicial: 3,
    },
  });
  await pagina.addInitScript(() => {
    const w = window as unknown as {print: () => void; impressoes: number};
    w.impressoes = 0;
    w.print = () => void w.impressoes++;
  });
  const impressoes = () =>
    pagina.evaluate(() => (window as unknown as {impressoes: number}).impressoes);
  const focado = (b: Locator) => b.evaluate((e) => e === document.activeElement);
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  await pdv.lerCodigo('7890000000024');
  await pdv.linha('Bateria Moto G84 5000 mAh').waitFor();
  await pdv.lancar('Dinheiro', '89,90');
  await pdv.botao('Finalizar venda').click();
  const concluida = pdv.venda('Venda nº 1 concluída');
  await concluida.raiz.waitFor();
  // No client: the header's rule, then the items.
  await pagina.locator('.area-impressao .doc').waitFor({state: 'attached'});
  expect(await regrasSeguidas(pagina)).toBe(0);
  expect(await focado(concluida.botao('Nova venda'))).toBe(true);
  /** "Imprimir cupom": the print dialog gone, the focus is on the next action, and Enter takes it. */
  const imprimirESeguir = async (dialogo: ModeloTela, proxima: Locator, vezes: number) => {
    await dialogo.botao('Imprimir cupom').click();
    expect(await impressoes()).toBe(vezes);
    expect(await focado(proxima)).toBe(true);
    await pagina.keyboard.press('Enter');
    await dialogo.raiz.waitFor({state: 'detached'});
    expect(await impressoes()).toBe(vezes);
  };
  // Where the finished sale put it: Enter is the next sale.
  await imprimirESeguir(concluida, concluida.botao('Nova venda'), 1);

  await pdv.aba('Vendas');
  await pdv.vendas.locator('tbody tr').first().click();
  const venda = pdv.venda('Venda nº 1');
  await venda.raiz.waitFor();
  expect(await regrasSeguidas(pagina)).toBe(0);
  await imprimirESeguir(venda, venda.botaoRodape('Fechar'), 2);
});

test('WhatsApp: template by the order, the number rule, the link handed to the opener', async ({
  ponte,
  pagina,
}) => {
  const {entregue, recusada} = await semear(ponte);
  const abertos: string[] = [];
  await pagina.route(`${ponte.url}/ponte/plugin_abrir_link`, (rota) => {
    abertos.push((rota.request().postDataJSON() as {url: string}).url);
    return rota.fulfill({json: {ok: null}});
  });
  const tela = await ModeloImpressao.abrir(pagina, ponte.url, entregue);
  const w = await tela.whatsapp();
  expect(await w.modelo.rotulos()).toEqual(['Entrada', 'Orçamento', 'Aparelho pronto', 'Garantia']);
  expect(await w.modelo.escolhida()).toBe('Garantia');
  expect(await w.numero.inputValue()).toBe('(48) 9 8888-7777');
  await expect.poll(() => w.mensagem.inputValue()).not.toBe('');
  const garantia = await w.mensagem.inputValue();
  expect(garantia).toContain('Maria');
  expect(garantia).not.toMatch(/\{[a-z_]+\}/);
  await fotografar(pagina, 'whatsapp-dialogo');

  const mensagem = 'Olá, Maria! Orçamento: R$ 1.785,00 & mais?\nSegunda linha: ação #1 100%';
  await w.mensagem.fill(mensagem);
  await w.abrir.click();
  await expect.poll(() => abertos.length).toBe(1);
  const link = new URL(abertos[0]);
  expect([link.protocol, link.host, link.pathname]).toEqual(['https:', 'wa.me', '/5548988887777']);
  expect([...link.searchParams.keys()]).toEqual(['text']);
  expect(link.searchParams.get('text')).toBe(mensagem);
  expect(await w.raiz.isVisible()).toBe(true);

  const dica = w.texto('Número inválido. Use DDD + número, ex.: (48) 9 9999-0000.');
  for (const [numero, usavel] of [
    ['9 8888-7777', false],
    ['048 98888-7777', true],
    ['', false],
    ['+55 48 3222-1111', true],
    ['123456789012345', false],
  ] as const) {
    await w.numero.fill(numero);
    expect([await w.abrir.isEnabled(), await dica.isVisible()]).toEqual([usavel, !usavel]);
  }
  await fotografar(pagina, 'whatsapp-numero-invalido');
  await w.numero.fill('(48) 3222-1111');
  await w.mensagem.fill('  \n ');
  expect(await w.abrir.isDisabled()).toBe(true);

  // Another template replaces what was typed.
  await w.mensagem.fill('texto editado');
  await w.modelo.escolher('Entrada');
  await expect.poll(() => w.mensagem.inputValue()).not.toBe('texto editado');
  expect(await w.mensagem.inputValue()).not.toMatch(/\{[a-z_]+\}/);
  await w.abrir.click();
  await expect.poll(() => abertos.length).toBe(2);
  expect(new URL(abertos[1]).pathname).toBe('/554832221111');
  expect(new URL(abertos[1]).searchParams.get('text')).toBe(await w.mensagem.inputValue());
  await w.botaoRodape('Fechar').click();

  // A refused order is offered the return, and starts there whatever was asked.
  const r = await ModeloImpressao.abrir(pagina, ponte.url, recusada);
  const wr = await r.whatsapp('garantia');
  expect(await wr.modelo.rotulos()).toEqual(['Entrada', 'Orçamento', 'Devolução']);
  expect(await wr.modelo.escolhida()).toBe('Devolução');
  await wr.botaoRodape('Fechar').click();

  await segurar(pagina, ponte.url, 'textos_obter', 'Falha ao ler os textos.');
  const wf = await r.whatsapp('orcamento');
  await expect.poll(() => wf.erro.textContent()).toBe('Falha ao ler os textos.');
  expect(await wf.modelo.escolhida()).toBe('Orçamento');
  expect([await wf.mensagem.inputValue(), await wf.abrir.isDisabled()]).toEqual(['', true]);
});

/** The lines of each page of a PDF saved by imprimirPdf, blanks joined. */
function paginasPdf(nome: string): string[][] {
  const texto = execFileSync('pdftotext', ['-layout', join(TELAS, `${nome}.pdf`), '-'], {
    encoding: 'utf8',
  });
  return texto
    .split('\f')
    .slice(0, -1)
    .map((p) =>
      p
        .split('\n')
        .map((l) => plano(l).trim())
        .filter(Boolean),
    );
}

/**
 * What breaks a long table's sheets, as text: a sheet after the first that does not start with
 * the table's header, or a last sheet with fewer than LINHAS_COM_FECHO rows before what closes the
 * table (`fecho`: its total, the totals and signatures, the footer).
 */
function quebrasRuins(paginas: string[][], cabecalho: string, linha: RegExp, fecho: RegExp) {
  const falhas: string[] = [];
  for (const [i, p] of paginas.entries()) {
    if (i > 0 && p[0] !== cabecalho) falhas.push(`folha ${i + 1} começa em "${p[0]}"`);
  }
  const ultima = paginas[paginas.length - 1];
  const fim = ultima.findIndex((l) => fecho.test(l));
  const linhas = ultima.slice(0, fim).filter((l) => linha.test(l)).length;
  if (paginas.length > 1 && linhas < LINHAS_COM_FECHO) {
    falhas.push(
      `${paginas.length} folhas, a última com ${linhas} linhas antes de "${ultima[fim]}"`,
    );
  }
  return falhas;
}

// Twenty-five prints, one for each place a table can end on its sheet: a slow machine takes minutes
// over them, and only a hang should end the test.
test('a cash day and a report longer than two sheets: each sheet under the header, the last rows with the totals, the signatures and the footer', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const hoje = hojeLoja();
  const movimento = (n: number) =>
    ponte.chamar('caixa_movimento', {
      data: hoje,
      tipo: n % 3 ? 'suprimento' : 'sangria',
      valor: 100_000 + n,
      descricao: `Movimento ${n} de troco trazido do cofre da loja pela gerente do dia`,
    });
  const peca = await ponte.chamar('catalogo_salvar', {x: produto('Tela de reposição original')});
  const compra = async (n: number) => {
    const fornecedor = await criarFornecedor(ponte, `Distribuidora número ${n} de peças e telas`);
    await pedirCompra(ponte, fornecedor, peca, 10, 100_000);
  };
  for (let n = 1; n < 40; n++) await movimento(n);
  for (let n = 1; n < 29; n++) await compra(n);
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  const falhas: string[] = [];

  // A line more each time, over a sheet's worth of endings: wherever the table ends on its sheet.
  for (let n = 40; n <= 52; n++) {
    await movimento(n);
    await principal.ir('Início');
    await principal.ir('Financeiro');
    const linhas = pagina.getByRole('table', {name: 'Movimentos do dia'}).locator('tbody tr');
    await expect.poll(() => linhas.count()).toBe(n);
    const nome = `impressao-caixa-${n}-linhas`;
    await imprimirPdf(pagina, nome);
    const paginas = paginasPdf(nome);
    const sozinho = quebrasRuins(
      paginas,
      'Hora Descrição Forma Valor',
      /^\d\d:\d\d /,
      /^Entradas:/,
    );
    falhas.push(...sozinho.map((f) => `caixa de ${n} linhas: ${f}`));
    expect(paginas.flat().join(' ')).toContain('Conferido por Responsável');
  }
  for (let n = 29; n <= 40; n++) {
    await compra(n);
    await principal.ir('Início');
    await principal.ir('Relatórios');
    await pagina.getByRole('tab', {name: 'Compras por fornecedor'}).click();
    const linhas = pagina.getByRole('table', {name: 'Compras por fornecedor'}).locator('tbody tr');
    await expect.poll(() => linhas.count()).toBe(n + 1);
    const nome = `impressao-compras-${n}-fornecedores`;
    await imprimirPdf(pagina, nome);
    const sozinho = quebrasRuins(
      paginasPdf(nome),
      'FORNECEDOR PEDIDOS TOTAL PEDIDO RECEBIDO',
      /^Distribuidora número/,
      /^Total /,
    );
    falhas.push(...sozinho.map((f) => `compras de ${n} fornecedores: ${f}`));
  }
  expect(falhas).toEqual([]);
}, 600_000);
