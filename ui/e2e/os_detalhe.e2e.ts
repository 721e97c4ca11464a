import {readdirSync, rmSync} from 'node:fs';
import {join} from 'node:path';

import {type Locator, type Page, chromium} from 'playwright-core';

import {type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {INFO_SERVIDOR, fingirTerminal} from './apoio/terminal';
import {ModeloDetalheEmEstados, ModeloDetalheOs} from './modelos/ModeloDetalheOs';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {DialogoImpressao, DialogoMensagem} from './modelos/ModeloImpressao';
import {ModeloTela} from './modelos/ModeloTela';

// A 2 × 2 PNG: a real picture for the file input.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg==',
  'base64',
);
/** A text of the page with the currency's no-break space read as a blank. */
const ler = async (l: Locator) => (await l.innerText()).replace(/\u00a0/g, ' ');

interface Loja {
  os: number;
  peca: number;
  teo: number;
  bia: number;
}

/** A shop with a client, a phone with a password, a part in stock, two technicians and one order. */
async function montarLoja(ponte: Ponte): Promise<Loja> {
  await ponte.primeiroUso();
  const cliente = await ponte.chamar('cliente_salvar', {
    x: {
      id: null,
      tipo: 'PF',
      nome: 'João Cliente',
      cpf_cnpj: '',
      telefone: '',
      whatsapp: '11987654321',
      email: '',
      endereco: '',
      observacoes: '',
    },
  });
  const equipamento = await ponte.chamar('equipamento_salvar', {
    e: {
      id: null,
      cliente_id: cliente,
      tipo_id: 1,
      marca: 'Samsung',
      modelo: 'A52',
      serie_imei: '354000111222333',
      senha: '1234',
      acessorios: 'carregador',
      observacoes: '',
    },
  });
  const peca = await ponte.chamar('catalogo_salvar', {
    x: {
      id: null,
      tipo: 'produto',
      nome: 'Tela A52',
      codigo_barras: '789000111',
      categoria: '',
      unidade: 'UN',
      preco: 25000,
      custo_medio: 10000,
      estoque_minimo: 0,
      controla_estoque: true,
      comissionavel: false,
      ativo: true,
      estoque_inicial: 5,
    },
  });
  const teo = await ponte.chamar('usuario_salvar', {
    u: {
      id: null,
      nome: 'Téo Técnico',
      login: 'teo',
      perfil: 'tecnico',
      ativo: true,
      comissao_padrao_pct: 10,
      senha: 'teo12345',
    },
  });
  const bia = await ponte.criarUsuario('Bia Bancada', 'bia', 'tecnico');
  await ponte.criarUsuario('Rui Balcão', 'rui', 'atendente');
  const os = await ponte.chamar('os_criar', {
    n: {
      cliente_id: cliente,
      equipamento_id: equipamento,
      defeito_relatado: 'Tela quebrada',
      checklist_entrada: [{item: 'Liga', resp: 'sim'}],
      obs_entrada: 'Riscos na tampa',
      prioridade: 'normal',
      previsao_entrega: null,
      tecnico_id: null,
      os_origem_id: null,
    },
  });
  return {os, peca, teo, bia};
}

async function estoque(ponte: Ponte, id: number) {
  const [i] = await ponte.chamar('catalogo_listar', {f: {busca: 'Tela A52'}});
  expect(i.id).toBe(id);
  return {fisico: i.fisico, reservado: i.reservado};
}

async function entrar(pagina: Page, ponte: Ponte, login: string, senha: string) {
  return (await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')).entrar(login, senha);
}

const papelId: Record<string, number> = {
  diagnostico: 2,
  aguardando_aprovacao: 3,
  execucao: 4,
  pronta: 6,
  entregue: 8,
};

/** Puts the order at a status straight through the core. */
const levar = (ponte: Ponte, os: number, papel: string) =>
  ponte.chamar('os_mudar_status', {id: os, statusId: papelId[papel]});

const itemAvulso = (ponte: Ponte, os: number, valor: number) =>
  ponte.chamar('os_item_salvar', {
    osId: os,
    x: {
      id: null,
      tipo: 'servico',
      catalogo_id: null,
      descricao: 'Mão de obra',
      qtd: 1,
      valor_unit: valor,
      desconto: 0,
      comissionavel: true,
    },
  });

test('an order carried from intake to delivery', async ({ponte, pagina}) => {
  const loja = await montarLoja(ponte);
  const principal = await entrar(pagina, ponte, 'admin', 'admin123');
  const d = await ModeloDetalheOs.abrir(principal, 1);

  expect(await ler(d.faixa)).toMatch(/^OS aberta\. Entregue o comprovante de entrada ao cliente\./);
  expect(await ler(d.cartao('Cliente'))).toContain('João Cliente\n11987654321');
  expect(await ler(d.cartao('Aparelho'))).toMatch(
    /Celular Samsung A52\n354000111222333\nSenha: ver/,
  );
  expect(await ler(d.cartao('Valores'))).toContain('sem valor');
  expect(await d.campo('Defeito relatado pelo cliente').inputValue()).toBe('Tela quebrada');
  await fotografar(pagina, 'os-detalhe-entrada');

  // A check-list answer is an edit of the order, saved before the status changes.
  await d.painel.getByRole('group', {name: 'Liga'}).getByRole('button', {name: 'Não'}).click();
  await d.botao('Salvar alterações').waitFor();
  await d.acao('Iniciar diagnóstico', 'Diagnóstico iniciado.');
  expect(await ponte.chamar('os_obter', {id: loja.os})).toMatchObject({
    checklist_entrada: [{item: 'Liga', resp: 'nao'}],
  });
  expect(await ler(d.status.locator('option:checked'))).toBe('Em diagnóstico');

  let aba = await d.aba('Execução');
  await d.campo('Diagnóstico (o que o técnico encontrou)').fill('Display trincado, touch ok.');
  await d.botao('Salvar alterações').waitFor();

  aba = await d.aba('Orçamento');
  await aba
    .getByPlaceholder('Adicionar do catálogo: serviço, peça ou código de barras')
    .fill('tela');
  const opcao = aba.getByRole('option').filter({hasText: 'Tela A52'});
  expect(await ler(opcao)).toBe('Tela A52\npeça · estoque 5 · R$ 250,00');
  await opcao.click();
  let dialogo = d.dialogo('Adicionar peça');
  await dialogo.texto('Do catálogo: fica reservada no estoque até a aprovação.').waitFor();
  await dialogo.botaoRodape('Adicionar').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  expect(await d.linhas('Itens')).toEqual([
    'Tela A52\nreservada\n\tPeça\t1\tR$ 250,00\t—\tR$ 250,00\t×',
  ]);
  expect(await estoque(ponte, loja.peca)).toEqual({fisico: 5, reservado: 1});

  await aba.getByRole('button', {name: '+ Serviço avulso'}).click();
  dialogo = d.dialogo('Adicionar serviço');
  await dialogo.campo('Descrição').fill('Mão de obra');
  await dialogo.campo('Valor unitário').fill('8000');
  expect(await ler(dialogo.raiz.getByText('Total do item:'))).toBe('Total do item: R$ 80,00');
  // Enter in a field sends the dialog's form.
  await dialogo.campo('Valor unitário').press('Enter');
  await dialogo.raiz.waitFor({state: 'detached'});
  expect(await ler(aba.locator('.totais-os'))).toMatch(
    /^Subtotal\s+R\$ 330,00\s+Desconto geral\s+Total\s+R\$ 330,00$/,
  );
  expect(await ler(d.raiz.getByRole('tab', {name: /^Orçamento/}))).toBe('Orçamento\n2');
  await fotografar(pagina, 'os-detalhe-orcamento');

  // What was typed survives the items added meanwhile, and is saved before the status changes.
  await d.aba('Execução');
  expect(await d.campo('Diagnóstico (o que o técnico encontrou)').inputValue()).toBe(
    'Display trincado, touch ok.',
  );
  await d.acao(
    'Enviar orçamento ao cliente',
    'Orçamento pronto. Envie para o cliente aprovar (imprimir ou WhatsApp).',
  );
  expect(await ler(d.faixa)).toMatch(/^Aguardando aprovação do cliente: envie o orçamento\./);
  expect(await ponte.chamar('os_obter', {id: loja.os})).toMatchObject({
    diagnostico: 'Display trincado, touch ok.',
  });
  expect(await d.botao('Salvar alterações').count()).toBe(0);
  await d.acao(
    'Orçamento aprovado',
    'Orçamento aprovado. Peças reservadas foram baixadas do estoque.',
  );
  // Its button is gone: the next step's takes the focus, never the page's body.
  await expect
    .poll(() => pagina.evaluate(() => document.activeElement?.textContent))
    .toBe('Serviço concluído');
  expect(await estoque(ponte, loja.peca)).toEqual({fisico: 4, reservado: 0});
  await d.aba('Orçamento');
  expect(await d.linhas('Itens')).toContainEqual(expect.stringMatching(/^Tela A52\nbaixada/));
  expect(await ler(d.cartao('Valores'))).toMatch(
    /falta receber R\$.330,00\naprovado em \d\d\/\d\d\/\d{4}/,
  );

  aba = await d.aba('Execução');
  const tecnico = aba.getByRole('combobox', {name: 'Adicionar técnico'});
  await tecnico.selectOption({label: 'Téo Técnico (10%)'});
  await aba.getByRole('button', {name: 'Adicionar', exact: true}).click();
  await aba.getByText('Téo Técnico', {exact: true}).waitFor();
  await tecnico.selectOption({label: 'Bia Bancada'});
  await aba.getByRole('button', {name: 'Adicionar', exact: true}).click();
  await aba.getByText('Bia Bancada', {exact: true}).waitFor();
  // Typed key by key: the half-typed "12." keeps its point.
  const pctTeo = aba.getByLabel('Comissão (%) de Téo Técnico');
  await pctTeo.fill('');
  await pctTeo.pressSequentially('12.5');
  expect(await pctTeo.inputValue()).toBe('12.5');
  await aba
    .locator('.linha-tecnico')
    .filter({hasText: 'Téo Técnico'})
    .getByRole('button', {name: 'Salvar'})
    .click();
  await expect.poll(() => aba.locator('.tecnico-comissao').first().innerText()).toMatch(/10,00/);
  await aba.getByRole('combobox', {name: 'Tipo de comissão de Bia Bancada'}).selectOption('fixo');
  await aba.getByLabel('Comissão fixa de Bia Bancada').locator('input').fill('2000');
  await aba
    .locator('.linha-tecnico')
    .filter({hasText: 'Bia Bancada'})
    .getByRole('button', {name: 'Salvar'})
    .click();
  await expect
    .poll(async () =>
      (await aba.locator('.tecnico-comissao').allInnerTexts()).map((t) =>
        t.replace(/\u00a0/g, ' '),
      ),
    )
    .toEqual(['R$ 10,00', 'R$ 20,00']);
  await fotografar(pagina, 'os-detalhe-execucao');

  aba = await d.aba('Fotos');
  const arquivos = aba.getByLabel('Arquivos de foto');
  await arquivos.setInputFiles({name: 'entrada.png', mimeType: 'image/png', buffer: PNG});
  await aba.getByText('Entrada (1)').waitFor();
  await aba.getByRole('button', {name: 'Saída', exact: true}).click();
  // A camera's picture, drawn by the page: 1200 × 900.
  const grande = Buffer.from(
    await pagina.evaluate(() => {
      const tela = document.createElement('canvas');
      tela.width = 1200;
      tela.height = 900;
      const ctx = tela.getContext('2d')!;
      ctx.fillStyle = '#2a6';
      ctx.fillRect(0, 0, 1200, 900);
      return tela.toDataURL('image/png').split(',')[1];
    }),
    'base64',
  );
  await arquivos.setInputFiles([
    {name: 'nota.txt', mimeType: 'text/plain', buffer: Buffer.from('não é foto')},
    {name: 'saida.png', mimeType: 'image/png', buffer: grande},
  ]);
  // The file that is not a picture is refused and the next one still goes.
  await aba.getByText('Saída (1)').waitFor();
  expect(await ler(aba.getByRole('alert'))).toBe('Escolha uma imagem.');
  // The list shows a small copy; the photo opened is the photo itself.
  const tamanho = (img: ReturnType<typeof aba.locator>) =>
    img.evaluate((i: HTMLImageElement) => i.complete && `${i.naturalWidth}×${i.naturalHeight}`);
  const miniatura = aba.getByRole('img', {name: 'Foto de saída'});
  await expect.poll(() => tamanho(miniatura)).toBe('360×270');
  await aba.getByRole('button', {name: 'Usar webcam'}).click();
  const webcam = d.dialogo('Foto pela webcam');
  await webcam
    .texto(
      'Não foi possível abrir a webcam. Confira se ela está conectada e liberada para o programa.',
    )
    .waitFor();
  expect(await webcam.botaoRodape('Capturar').isDisabled()).toBe(true);
  await webcam.botaoRodape('Fechar').click();
  await fotografar(pagina, 'os-detalhe-fotos');
  await aba.getByRole('button', {name: 'Foto de saída'}).click();
  const foto = new ModeloTela(pagina, pagina.getByRole('dialog', {name: /^Foto de saída · /}));
  await foto.botaoRodape('Fechar').waitFor();
  await expect.poll(() => tamanho(foto.raiz.locator('img.foto-inteira'))).toBe('1200×900');
  await fotografar(pagina, 'os-detalhe-foto');
  await foto.botaoRodape('Excluir foto').click();
  await foto.raiz.waitFor({state: 'detached'});
  await aba.getByText('Saída (0)').waitFor();
  await aba.getByText('Entrada (1)').waitFor();
  // A photo that comes without its image (its file gone, or past what one answer carries) says so.
  const pastaFotos = join(ponte.dados, 'Zantu OS', 'fotos');
  for (const arquivo of readdirSync(pastaFotos, {recursive: true, encoding: 'utf8'})) {
    if (arquivo.includes('entrada-')) rmSync(join(pastaFotos, arquivo));
  }
  await d.aba('Execução');
  aba = await d.aba('Fotos');
  await aba.getByRole('img', {name: 'Foto de entrada'}).getByText('Sem imagem').waitFor();
  await aba.getByRole('button', {name: 'Foto de entrada'}).click();
  const semImagem = new ModeloTela(
    pagina,
    pagina.getByRole('dialog', {name: /^Foto de entrada · /}),
  );
  await semImagem
    .texto(
      'Esta foto não veio com as outras: juntas, as fotos desta OS passam do que se manda de uma ' +
        'vez, ou o arquivo dela não pôde ser lido. Procure o arquivo dela na pasta de dados, ao ' +
        'lado do banco.',
    )
    .waitFor();
  await fotografar(pagina, 'os-detalhe-foto-sem-imagem');
  await semImagem.botaoRodape('Fechar').click();

  // Typed text is saved before the status changes.
  await d.aba('Execução');
  await d.campo('Laudo / serviço executado (sai na entrega)').fill('Tela trocada.');
  await d.acao('Serviço concluído', 'Serviço concluído. Avise o cliente para retirar.');
  expect(await ponte.chamar('os_obter', {id: loja.os})).toMatchObject({laudo: 'Tela trocada.'});
  expect(await ler(d.faixa)).toMatch(/^Aparelho pronto: avise o cliente para retirar\./);
  // Delivering with money missing goes to the payment tab and calls nothing.
  await d.botao('Entregar ao cliente').click();
  expect(await ler(d.erro)).toBe(
    'Para entregar, registre o pagamento de R$ 330,00 (ou lance a prazo) e clique de novo.',
  );
  aba = d.painel;
  expect(await aba.getByLabel('Valor recebido').inputValue()).toBe('330,00');
  const nota = aba.getByText(/^Para marcar como Entregue, o total precisa estar recebido/);
  expect(await nota.count()).toBe(1);

  await aba.getByLabel('Forma').selectOption({label: 'A prazo (receber depois)'});
  await aba.getByLabel('Valor', {exact: true}).fill('10000');
  await aba.getByLabel('Vencimento').fill('2027-01-15');
  await aba.getByLabel('Observação').fill('crédito da casa');
  // Enter on "Forma" launches it, as "Lançar a prazo" does.
  await aba.getByLabel('Forma').press('Enter');
  await pagina.getByRole('status').filter({hasText: 'Lançado a prazo.'}).waitFor();
  // A second a prazo is offered a month after the first, not on its day.
  await aba.getByLabel('Forma').selectOption({label: 'A prazo (receber depois)'});
  await expect.poll(() => aba.getByLabel('Vencimento').inputValue()).toBe('2027-02-15');
  await aba.getByLabel('Forma').selectOption({label: 'Dinheiro'});
  expect(await aba.getByLabel('Valor recebido').inputValue()).toBe('230,00');
  await aba.getByLabel('Valor recebido').fill('25000');
  expect(await ler(aba.locator('.troco'))).toBe('Troco: R$ 20,00 (registra R$ 230,00)');
  // Enter in the value registers it, as "Registrar pagamento" does.
  await aba.getByLabel('Valor recebido').press('Enter');
  await pagina
    .getByRole('status')
    .filter({hasText: 'Pagamento registrado. Troco: R$ 20,00.'})
    .waitFor();
  expect(await ler(aba.locator('.troco'))).toBe('Troco: R$ 20,00');
  // Nothing is due any more: the note about delivering goes.
  await nota.waitFor({state: 'detached'});
  expect(await d.linhas('Pagamentos')).toEqual([
    expect.stringMatching(
      /Ana Admin\n\tA prazo\ncrédito da casa\n\tR\$.100,00\tVence 15\/01\/2027\t×/,
    ),
    expect.stringMatching(/Ana Admin\n\tDinheiro\tR\$.230,00\tPago\t×/),
  ]);
  await fotografar(pagina, 'os-detalhe-pagamento');

  await d.acao('Entregar ao cliente', 'OS entregue. A garantia começou a contar.');
  expect(await ler(d.aviso)).toBe(
    'OS entregue: não pode mais ser alterada. Como administrador, você pode voltar o status para corrigir.',
  );
  expect(await ler(d.faixa)).toMatch(/^OS entregue: imprima o comprovante e o termo de garantia\./);
  expect(await ler(d.cartao('Datas'))).toMatch(
    /Entregue \d\d\/\d\d\/\d{4} · garantia até \d\d\/\d\d\/\d{4} \(90 dias\)/,
  );
  await d.botao('Abrir OS em garantia').waitFor();

  // The delivery receipt says, under the cash line, what was handed over and the change; A4 last,
  // the paper the next document opens on.
  await d.faixa.getByRole('button', {name: 'Comprovante de entrega'}).click();
  const entrega = new DialogoImpressao(pagina);
  for (const [formato, nome, linhas] of [
    [
      'Cupom 80 mm',
      'os-detalhe-entrega-cupom',
      /Dinheiro\s+R\$ 230,00\n\s*Recebido\s+R\$ 250,00\n\s*Troco\s+R\$ 20,00/,
    ],
    [
      'A4',
      'os-detalhe-entrega-a4',
      /Dinheiro: R\$ 230,00\n\s*Recebido: R\$ 250,00\n\s*Troco: R\$ 20,00/,
    ],
  ] as const) {
    await entrega.formato.escolher(formato);
    const folha = await entrega.salvarPdf(nome);
    expect(folha.paginas).toBe(1);
    expect(folha.linhas.map((l) => l.replace(/\u00a0/g, ' ')).join('\n')).toMatch(linhas);
  }
  await entrega.fechar();

  // The warranty term prints from the strip, and its message is ready for the client.
  await d.faixa.getByRole('button', {name: 'Termo de garantia'}).click();
  const impressao = new DialogoImpressao(pagina);
  expect(await impressao.documento.escolhida()).toBe('Termo de garantia');
  expect(await ler(impressao.previa)).toMatch(
    /^Oficina Modelo\nTERMO DE GARANTIA\nOS nº 000001[\s\S]*Nome: João Cliente[\s\S]*Tela trocada\.[\s\S]*Garantia: 90 dias/,
  );
  expect((await impressao.salvarPdf('os-detalhe-termo-garantia')).paginas).toBeGreaterThan(0);
  await impressao.fechar();
  await d.faixa.getByRole('button', {name: 'Garantia no WhatsApp'}).click();
  const mensagem = new DialogoMensagem(pagina);
  expect(await mensagem.modelo.escolhida()).toBe('Garantia');
  await expect.poll(() => mensagem.mensagem.inputValue()).toContain('000001');
  await mensagem.botaoRodape('Fechar').click();

  aba = await d.aba('Histórico');
  await expect
    .poll(async () => (await d.linhas('Histórico')).map((l) => l.split('\t')[1]))
    .toEqual(
      expect.arrayContaining([
        'Aberta · OS aberta',
        'Aberta → Em diagnóstico',
        'Em diagnóstico → Aguardando aprovação',
        expect.stringMatching(/^Aguardando aprovação → Em execução/),
        'Em execução → Pronta para retirada',
        expect.stringMatching(/^Pronta para retirada → Entregue/),
      ]),
    );
  await fotografar(pagina, 'os-detalhe-historico');

  // A warranty order continues this one; catalogue items on it cost nothing.
  await d.botao('Abrir OS em garantia').click();
  const nova = d.dialogo('Nova OS em garantia da OS nº 000001');
  await nova.campo('Defeito relatado pelo cliente *').fill('Touch falhando');
  await nova.botaoRodape('Abrir OS').click();
  await d.titulo('OS nº 000002').waitFor();
  await d.texto('Garantia da OS nº 000001').waitFor();
  aba = await d.aba('Orçamento');
  // The barcode reader's Enter picks the part the code names.
  const busca = aba.getByPlaceholder('Adicionar do catálogo: serviço, peça ou código de barras');
  await busca.fill('789000111');
  await busca.press('Enter');
  expect(await d.dialogo('Adicionar peça').campo('Valor unitário').inputValue()).toBe('0,00');
});

test('a warranty order with nothing to charge goes from intake to delivery by the next-step buttons', async ({
  ponte,
  pagina,
}) => {
  const loja = await montarLoja(ponte);
  await levar(ponte, loja.os, 'pronta');
  await levar(ponte, loja.os, 'entregue');
  const principal = await entrar(pagina, ponte, 'admin', 'admin123');
  const d = await ModeloDetalheOs.abrir(principal, 1);
  await d.botao('Abrir OS em garantia').click();
  const nova = d.dialogo('Nova OS em garantia da OS nº 000001');
  await nova.campo('Defeito relatado pelo cliente *').fill('Touch falhando');
  await nova.botaoRodape('Abrir OS').click();
  await d.titulo('OS nº 000002').waitFor();
  // The warranty order is the shop's second.
  const papel = async () =>
    ((await ponte.chamar('os_obter', {id: loja.os + 1})) as {status: {papel: string}}).status.papel;
  expect(await ler(d.cartao('Valores'))).toContain('garantia sem cobrança · nada a aprovar');

  // An arrow key only moves through the statuses: nothing changes until Enter, Escape drops it.
  await d.status.focus();
  await d.status.press('ArrowDown');
  expect(await ler(d.status.locator('option:checked'))).toBe('Em diagnóstico');
  await d.texto('Enter confirma · Esc desfaz').waitFor();
  expect(await papel()).toBe('aberta');
  await d.status.press('Escape');
  expect(await ler(d.status.locator('option:checked'))).toBe('Aberta');
  await d.status.press('ArrowDown');
  await d.status.press('Enter');
  await expect.poll(papel).toBe('diagnostico');
  // The focus stays on the status once the change is made.
  expect(await d.status.evaluate((e) => e === document.activeElement)).toBe(true);

  await d.acao('Iniciar reparo', 'Reparo iniciado, sem cobrança: não há orçamento a aprovar.');
  expect(await papel()).toBe('execucao');
  // The button that was clicked is gone: the next step's takes the focus, not the page's body.
  await expect
    .poll(() => pagina.evaluate(() => document.activeElement?.textContent))
    .toBe('Serviço concluído');
  expect(await ler(d.cartao('Valores'))).toMatch(/sem cobrança · reparo liberado em \d\d\/\d\d/);
  await fotografar(pagina, 'os-detalhe-garantia');
  await d.acao('Serviço concluído', 'Serviço concluído. Avise o cliente para retirar.');
  await d.acao('Entregar ao cliente', 'OS entregue. A garantia começou a contar.');
  expect(await papel()).toBe('entregue');

  await d.aba('Histórico');
  await expect
    .poll(async () => (await d.linhas('Histórico')).join('\n'))
    .toContain('Reparo em garantia, sem cobrança: nada a aprovar');
  expect((await d.linhas('Histórico')).join('\n')).not.toContain('Orçamento aprovado');
});

/** The order's quote: the part of the stock (one reserved) and R$ 80,00 of labour. */
async function orcamentoComPeca(ponte: Ponte, loja: Loja) {
  await ponte.chamar('os_item_salvar', {
    osId: loja.os,
    x: {
      id: null,
      tipo: 'peca',
      catalogo_id: loja.peca,
      descricao: 'Tela A52',
      qtd: 1,
      valor_unit: 25000,
      desconto: 0,
      comissionavel: false,
    },
  });
  await itemAvulso(ponte, loja.os, 8000);
  expect(await estoque(ponte, loja.peca)).toEqual({fisico: 5, reservado: 1});
}

/** An item of the catalogue through the core, without stock control. */
function noCatalogo(ponte: Ponte, tipo: 'servico' | 'produto', nome: string, preco: number) {
  return ponte.chamar('catalogo_salvar', {
    x: {
      id: null,
      tipo,
      nome,
      codigo_barras: '',
      categoria: '',
      unidade: 'UN',
      preco,
      custo_medio: 0,
      estoque_minimo: 0,
      controla_estoque: false,
      comissionavel: true,
      ativo: true,
      estoque_inicial: 0,
    },
  });
}

test("Enter in the quote's catalogue search takes the first result, or the one the arrows chose", async ({
  ponte,
  pagina,
}) => {
  await montarLoja(ponte);
  await noCatalogo(ponte, 'servico', 'Troca de tela', 12000);
  const principal = await entrar(pagina, ponte, 'admin', 'admin123');
  const d = await ModeloDetalheOs.abrir(principal, 1);
  const aba = await d.aba('Orçamento');
  const busca = aba.getByPlaceholder('Adicionar do catálogo: serviço, peça ou código de barras');
  const opcoes = aba.getByRole('listbox', {name: 'Catálogo'}).getByRole('option');
  const procurar = async () => {
    await busca.fill('tela');
    await expect.poll(() => opcoes.count()).toBe(2);
    return (await opcoes.allInnerTexts()).map((t) => t.split('\n')[0]);
  };

  // Each entry: the keys pressed after the name, the entry they take.
  const nomes = await procurar();
  for (const [teclas, escolhida] of [
    [[], nomes[0]],
    [['ArrowDown', 'ArrowDown'], nomes[1]],
    [['ArrowUp'], nomes[1]],
    [['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp'], nomes[0]],
  ] as const) {
    await procurar();
    for (const t of teclas) await busca.press(t);
    await busca.press('Enter');
    const titulo = escolhida === 'Troca de tela' ? 'Adicionar serviço' : 'Adicionar peça';
    const dialogo = d.dialogo(titulo);
    expect(await dialogo.campo('Descrição').inputValue(), teclas.join(' ')).toBe(escolhida);
    await dialogo.botaoRodape('Cancelar').click();
    await dialogo.raiz.waitFor({state: 'detached'});
    expect(await busca.inputValue()).toBe('');
  }
  // An item added: the focus is back in the search for the next one.
  await procurar();
  await busca.press('Enter');
  const item = d.dialogo(nomes[0] === 'Troca de tela' ? 'Adicionar serviço' : 'Adicionar peça');
  await item.botaoRodape('Adicionar').click();
  await item.raiz.waitFor({state: 'detached'});
  await expect.poll(() => d.linhas('Itens')).toEqual([expect.stringMatching(`^${nomes[0]}`)]);
  await expect.poll(() => busca.evaluate((e) => e === document.activeElement)).toBe(true);
  // A text that names nothing takes nothing.
  await busca.fill('nada disso');
  await busca.press('Enter');
  await pagina.waitForTimeout(500);
  expect(await pagina.getByRole('dialog').count()).toBe(0);
});

test("the quote's catalogue search finds the words in any order, the name that starts with them first", async ({
  ponte,
  pagina,
}) => {
  await montarLoja(ponte);
  for (const [tipo, nome] of [
    ['servico', 'Limpeza interna e troca de pasta térmica'],
    ['produto', 'Pasta térmica Arctic MX-4 4 g'],
    ['produto', 'Tela LCD iPhone 11 com aro'],
  ] as const) {
    await noCatalogo(ponte, tipo, nome, 3500);
  }
  const principal = await entrar(pagina, ponte, 'admin', 'admin123');
  const d = await ModeloDetalheOs.abrir(principal, 1);
  const aba = await d.aba('Orçamento');
  const busca = aba.getByPlaceholder('Adicionar do catálogo: serviço, peça ou código de barras');
  const opcoes = aba.getByRole('listbox', {name: 'Catálogo'}).getByRole('option');
  const nomes = async () => (await opcoes.allInnerTexts()).map((t) => t.split('\n')[0]);

  for (const texto of ['tela iphone', 'iphone tela', 'TELA IPHONE']) {
    await busca.fill(texto);
    await expect.poll(nomes, {message: texto}).toEqual(['Tela LCD iPhone 11 com aro']);
  }
  await busca.fill('pasta termica');
  await expect
    .poll(nomes)
    .toEqual(['Pasta térmica Arctic MX-4 4 g', 'Limpeza interna e troca de pasta térmica']);
  await fotografar(pagina, 'os-busca-palavras');
  await busca.press('Enter');
  const dialogo = d.dialogo('Adicionar peça');
  expect(await dialogo.campo('Descrição').inputValue()).toBe('Pasta térmica Arctic MX-4 4 g');
  await dialogo.botaoRodape('Cancelar').click();
  await dialogo.raiz.waitFor({state: 'detached'});

  // Nothing found is said, and Enter leaves the text selected for the next one.
  await busca.fill('tela samsung');
  await aba.getByText('Nenhum item do catálogo encontrado.').waitFor();
  await fotografar(pagina, 'os-busca-nada');
  await busca.press('Enter');
  await expect
    .poll(() =>
      busca.evaluate(
        (e: HTMLInputElement) =>
          e === document.activeElement &&
          e.selectionStart === 0 &&
          e.selectionEnd === e.value.length,
      ),
    )
    .toBe(true);
});

test('Enter confirms the removal of an item: its button has the focus, the reserved part is freed', async ({
  ponte,
  pagina,
}) => {
  const loja = await montarLoja(ponte);
  await orcamentoComPeca(ponte, loja);
  const principal = await entrar(pagina, ponte, 'admin', 'admin123');
  const d = await ModeloDetalheOs.abrir(principal, 1);
  const aba = await d.aba('Orçamento');
  await aba.getByRole('button', {name: 'Remover Tela A52'}).click();
  const confirmar = d.dialogo('Remover item');
  const remover = confirmar.botaoRodape('Remover');
  await expect.poll(() => remover.evaluate((e) => e === document.activeElement)).toBe(true);
  await pagina.keyboard.press('Enter');
  await confirmar.raiz.waitFor({state: 'detached'});
  await expect.poll(() => d.linhas('Itens')).toEqual([expect.stringMatching(/^Mão de obra/)]);
  // The focus goes back to the catalogue search, not to the page's body.
  const busca = aba.getByPlaceholder('Adicionar do catálogo: serviço, peça ou código de barras');
  await expect.poll(() => busca.evaluate((e) => e === document.activeElement)).toBe(true);
  expect(await estoque(ponte, loja.peca)).toEqual({fisico: 5, reservado: 0});
  // Escape goes back without removing.
  await aba.getByRole('button', {name: 'Remover Mão de obra'}).click();
  await expect.poll(() => remover.evaluate((e) => e === document.activeElement)).toBe(true);
  await pagina.keyboard.press('Escape');
  await confirmar.raiz.waitFor({state: 'detached'});
  expect(await d.linhas('Itens')).toEqual([expect.stringMatching(/^Mão de obra/)]);
});

test('a refused estimate: fee charged, parts back in stock, the device returned', async ({
  ponte,
  pagina,
}) => {
  const loja = await montarLoja(ponte);
  await levar(ponte, loja.os, 'diagnostico');
  await orcamentoComPeca(ponte, loja);
  const principal = await entrar(pagina, ponte, 'rui', 'senha123');
  const d = await ModeloDetalheOs.abrir(principal, 1);

  await d.botao('Orçamento não aprovado').click();
  const dialogo = d.dialogo('Orçamento não aprovado');
  expect(await ler(dialogo.raiz.locator('p'))).toBe(
    'A OS vai para Devolução sem reparo. O orçamento de R$ 330,00 deixa de ser cobrado e as peças reservadas voltam ao estoque. Ao devolver o aparelho, a OS é encerrada.',
  );
  await dialogo.campo('Motivo (opcional)').fill('achou caro');
  await dialogo.raiz.getByRole('checkbox', {name: /Cobrar taxa de diagnóstico/}).check();
  await dialogo.campo('Valor da taxa').fill('3000');
  await fotografar(pagina, 'os-detalhe-recusa');
  await dialogo.botaoRodape('Confirmar').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  await d
    .texto(
      'Orçamento não aprovado. A OS foi para Devolução sem reparo e as peças reservadas voltaram ao estoque.',
    )
    .waitFor();
  expect(await ler(d.status.locator('option:checked'))).toBe('Devolução sem reparo');
  expect(await estoque(ponte, loja.peca)).toEqual({fisico: 5, reservado: 0});
  expect(await ler(d.faixa)).toMatch(
    /^Orçamento não aprovado \(achou caro\): devolva o aparelho ao cliente e receba a taxa de diagnóstico \(R\$ 30,00\)\./,
  );
  expect(await ler(d.cartao('Valores'))).toContain('orçamento recusado · só taxa de diagnóstico');

  const aba = await d.aba('Orçamento');
  expect(await ler(aba.locator('.aviso'))).toMatch(
    /^Orçamento não aprovado em \d\d\/\d\d\/\d{4} \d\d:\d\d \(achou caro\)\. Os itens abaixo não são cobrados; o cliente paga só a taxa de diagnóstico de R\$ 30,00\. Para reabrir o orçamento, volte o status para Em diagnóstico\.$/,
  );
  expect(await aba.getByRole('button', {name: '×'}).count()).toBe(0);
  expect(await aba.getByPlaceholder(/Adicionar do catálogo/).count()).toBe(0);
  expect(await ler(aba.locator('.totais-os'))).toMatch(/A cobrar \(taxa\)\s+R\$ 30,00/);
  expect(await aba.locator('.riscado').count()).toBe(1);
  await fotografar(pagina, 'os-detalhe-orcamento-recusado');

  await d.botao('Devolver ao cliente e encerrar').click();
  expect(await ler(d.erro)).toBe(
    'Para devolver, registre o pagamento de R$ 30,00 (ou lance a prazo) e clique de novo.',
  );
  await d.acao('Registrar pagamento', 'Pagamento registrado.');
  await d.acao('Devolver ao cliente e encerrar', 'Aparelho devolvido. OS encerrada.');
  expect(await ler(d.faixa)).toMatch(/^Aparelho devolvido sem reparo\. OS encerrada\./);
  expect(await ler(d.cartao('Datas'))).toMatch(
    /Devolvido sem reparo em \d\d\/\d\d\/\d{4} · sem garantia/,
  );
  expect(await d.botao('Abrir OS em garantia').count()).toBe(0);
  await d.faixa.getByRole('button', {name: 'Comprovante de devolução'}).click();
  const impressao = new DialogoImpressao(pagina);
  expect(await impressao.documento.escolhida()).toBe('Devolução');
  expect(await ler(impressao.previa)).toMatch(
    /^Oficina Modelo\nCOMPROVANTE DE DEVOLUÇÃO\nOS nº 000001/,
  );
  expect((await impressao.salvarPdf('os-detalhe-comprovante-devolucao')).paginas).toBeGreaterThan(
    0,
  );
  await impressao.fechar();
  expect(await ler(d.aviso)).toBe('OS entregue: não pode mais ser alterada.');
  expect(await d.status.isDisabled()).toBe(true);
});

test('an administrator moves a finished order back; the others may not', async ({
  ponte,
  pagina,
}) => {
  const loja = await montarLoja(ponte);
  await levar(ponte, loja.os, 'pronta');
  await levar(ponte, loja.os, 'entregue');
  let principal = await entrar(pagina, ponte, 'admin', 'admin123');
  let d = await ModeloDetalheOs.abrir(principal, 1);
  expect(await ler(d.aviso)).toBe(
    'OS entregue: não pode mais ser alterada. Como administrador, você pode voltar o status para corrigir.',
  );
  expect(await d.campo('Defeito relatado pelo cliente').isDisabled()).toBe(true);
  expect(await d.botao('Imprimir').isVisible()).toBe(true);
  expect(await d.botao('WhatsApp').isVisible()).toBe(true);
  expect(await d.botao('Entregar ao cliente').count()).toBe(0);
  let aba = await d.aba('Execução');
  expect(await d.campo('Diagnóstico (o que o técnico encontrou)').isDisabled()).toBe(true);
  expect(await aba.getByRole('combobox', {name: 'Adicionar técnico'}).count()).toBe(0);
  await fotografar(pagina, 'os-detalhe-travada');

  await d.status.selectOption({label: 'Pronta para retirada'});
  await d.botao('Entregar ao cliente').waitFor();
  expect(await d.aviso.count()).toBe(0);
  aba = await d.aba('Execução');
  expect(await d.campo('Diagnóstico (o que o técnico encontrou)').isDisabled()).toBe(false);
  await levar(ponte, loja.os, 'entregue');
  await principal.sair();

  principal = await entrar(pagina, ponte, 'rui', 'senha123');
  d = await ModeloDetalheOs.abrir(principal, 1);
  expect(await ler(d.aviso)).toBe('OS entregue: não pode mais ser alterada.');
  expect(await d.status.isDisabled()).toBe(true);
});

test("the attendant's and the technician's view of one order", async ({ponte, pagina}) => {
  const loja = await montarLoja(ponte);
  await levar(ponte, loja.os, 'diagnostico');
  await itemAvulso(ponte, loja.os, 8000);
  await ponte.chamar('os_aprovar', {id: loja.os});
  await ponte.chamar('os_tecnico_salvar', {
    osId: loja.os,
    t: {usuario_id: loja.teo, comissao_tipo: 'pct', comissao_pct: 10, comissao_fixo: 0},
  });
  await ponte.chamar('os_recebimento_adicionar', {
    osId: loja.os,
    r: {valor: 3000, forma_pagamento_id: 2, a_prazo: false, vencimento: null, observacao: ''},
  });

  let principal = await entrar(pagina, ponte, 'rui', 'senha123');
  let d = await ModeloDetalheOs.abrir(principal, 1);
  expect(await ler(d.cartao('Aparelho'))).toContain('Senha: ••••');
  let aba = await d.aba('Pagamento');
  expect(await aba.getByLabel('Valor recebido').inputValue()).toBe('50,00');
  expect(await aba.getByRole('button', {name: 'Excluir pagamento'}).count()).toBe(1);
  aba = await d.aba('Execução');
  expect(await ler(aba.locator('.nota-comissao'))).toBe(
    'Comissão em % é calculada sobre os itens marcados como comissionáveis. O relatório por período fica em Comissões.',
  );
  await principal.sair();

  principal = await entrar(pagina, ponte, 'teo', 'teo12345');
  d = await ModeloDetalheOs.abrir(principal, 1);
  await d.cartao('Aparelho').getByRole('button', {name: 'ver'}).click();
  await d.cartao('Aparelho').getByText('1234', {exact: true}).waitFor();
  aba = await d.aba('Pagamento');
  await aba.getByText('Pagamentos são lançados pelo atendente ou administrador.').waitFor();
  expect(await aba.getByRole('button', {name: 'Registrar pagamento'}).count()).toBe(0);
  expect(await aba.getByRole('button', {name: 'Excluir pagamento'}).count()).toBe(0);
  await fotografar(pagina, 'os-detalhe-pagamento-tecnico');
  aba = await d.aba('Execução');
  expect(await ler(aba.locator('.nota-comissao'))).toMatch(/ Você vê a comissão desta OS\.$/);
  // The technician works the diagnosis; the core keeps what the profile may change.
  await d.campo('Laudo / serviço executado (sai na entrega)').fill('Troca do conector.');
  await d.acao('Salvar alterações', 'Alterações salvas.');
});

test('photos from the webcam: captured, counted, and the camera released on closing', async ({
  ponte,
}) => {
  await montarLoja(ponte);
  // Chromium's own test camera stands in for a webcam.
  const navegador = await chromium.launch({
    executablePath: process.env.ZANTU_CHROMIUM ?? '/usr/bin/chromium',
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
    ],
  });
  try {
    const contexto = await navegador.newContext({viewport: {width: 1240, height: 800}});
    await contexto.grantPermissions(['camera'], {origin: ponte.url});
    const pagina = await contexto.newPage();
    const falhas: string[] = [];
    pagina.on('pageerror', (e) => falhas.push(e.message));
    const principal = await entrar(pagina, ponte, 'admin', 'admin123');
    const d = await ModeloDetalheOs.abrir(principal, 1);
    const aba = await d.aba('Fotos');
    await aba.getByRole('button', {name: 'Usar webcam'}).click();
    const webcam = d.dialogo('Foto pela webcam');
    const video = webcam.raiz.locator('video');
    await expect
      .poll(() => video.evaluate((v: HTMLVideoElement) => v.videoWidth))
      .toBeGreaterThan(0);
    await webcam.botaoRodape('Capturar').click();
    await webcam.texto('1 foto(s) salva(s)').waitFor();
    await webcam.botaoRodape('Capturar').click();
    await webcam.texto('2 foto(s) salva(s)').waitFor();
    await fotografar(pagina, 'os-detalhe-webcam');
    const faixas = await video.evaluate((v: HTMLVideoElement) => {
      const s = v.srcObject as MediaStream;
      (window as unknown as {faixas: MediaStreamTrack[]}).faixas = s.getTracks();
      return s.getTracks().length;
    });
    expect(faixas).toBeGreaterThan(0);
    await webcam.botaoRodape('Fechar').click();
    await webcam.raiz.waitFor({state: 'detached'});
    expect(
      await pagina.evaluate(() =>
        (window as unknown as {faixas: MediaStreamTrack[]}).faixas.map((f) => f.readyState),
      ),
    ).toEqual(Array(faixas).fill('ended'));
    await aba.getByText('Entrada (2)').waitFor();
    const fotos = await ponte.chamar('os_fotos', {id: 1});
    expect(fotos.map((f) => f.dados.slice(0, 23))).toEqual(
      Array(2).fill('data:image/jpeg;base64,'),
    );
    expect(falhas).toEqual([]);
  } finally {
    await navegador.close();
  }
});

test('the detail drawn from its state alone: edits, boxes, busy, refusal, no statuses, no order', async ({
  ponte,
  pagina,
}) => {
  const loja = await montarLoja(ponte);
  await pagina.setViewportSize({width: 1000, height: 660});
  let vitrine = await ModeloDetalheEmEstados.abrir(pagina, ponte.url, loja.os);
  const titulo = 'OS nº 000001';

  let d = await vitrine.estado('aberta');
  await d.titulo(titulo).waitFor();
  expect(await d.botao('Salvar alterações').count()).toBe(0);
  expect(await d.status.locator('option').count()).toBeGreaterThan(1);
  await fotografar(pagina, 'vitrine-detalhe-aberta');

  d = await vitrine.estado('alterada');
  await d.botao('Salvar alterações').waitFor();
  expect(await d.campo('Defeito relatado pelo cliente').inputValue()).toBe(
    'Tela quebrada (revisto na bancada)',
  );

  d = await vitrine.estado('com erro');
  expect(await d.erro.innerText()).toBe('Informe o laudo técnico.');
  // While an action runs the status says it is busy and stays enabled, so it keeps its focus.
  expect(await d.status.getAttribute('aria-busy')).toBe('true');
  expect(await d.status.isDisabled()).toBe(false);
  await fotografar(pagina, 'vitrine-detalhe-erro');

  d = await vitrine.estado('salva');
  expect(await d.ok.innerText()).toBe('Alterações salvas.');

  await vitrine.estado('recusando');
  const recusa = pagina.getByRole('dialog', {name: 'Orçamento não aprovado'});
  await recusa.waitFor();
  await fotografar(pagina, 'vitrine-detalhe-recusa');
  await pagina.keyboard.press('Escape');
  await recusa.waitFor({state: 'detached'});

  d = await vitrine.estado('sem status');
  expect(await d.status.locator('option').allTextContents()).toEqual(['Aberta']);

  await vitrine.estado('não abriu');
  expect(await vitrine.erro.innerText()).toBe('OS não encontrada.');
  expect(await vitrine.titulo(titulo).count()).toBe(0);

  await levar(ponte, loja.os, 'pronta');
  await levar(ponte, loja.os, 'entregue');
  vitrine = await ModeloDetalheEmEstados.abrir(pagina, ponte.url, loja.os);
  d = await vitrine.estado('aberta', 'tecnico');
  expect(await ler(d.aviso)).toBe('OS entregue: não pode mais ser alterada.');
  expect(await d.status.isDisabled()).toBe(true);
  d = await vitrine.estado('aberta', 'administrador');
  expect(await d.status.isDisabled()).toBe(false);
  await fotografar(pagina, 'vitrine-detalhe-entregue');
});

test('a payment recorded while its answer was lost shows once the server answers again, without being registered twice', async ({
  ponte,
  pagina,
}) => {
  const loja = await montarLoja(ponte);
  await itemAvulso(ponte, loja.os, 5000);
  const fora =
    'SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 30 s; ele pode ter registrado o pedido, e repetir a mesma ação nesta tela é seguro). Confira se o computador servidor está ligado e com o Zantu OS aberto.';
  // A terminal whose server records the payment and goes away before its answer arrives.
  let noAr = true;
  await fingirTerminal(pagina, ponte, {info: () => (noAr ? {ok: INFO_SERVIDOR} : {erro: fora})});
  await pagina.route(`${ponte.url}/ponte/chamar`, async (r) => {
    if (noAr && r.request().postDataJSON()?.cmd === 'os_recebimento_adicionar') {
      await r.fetch();
      noAr = false;
      return r.fulfill({json: {erro: fora}});
    }
    return r.fallback();
  });
  const principal = await entrar(pagina, ponte, 'admin', 'admin123');
  const d = await ModeloDetalheOs.abrir(principal, 1);
  const aba = await d.aba('Pagamento');
  await aba.getByText('Nenhum pagamento lançado.').waitFor();
  await aba.getByLabel('Forma').selectOption({label: 'Dinheiro'});
  await aba.getByLabel('Valor recebido').fill('5000');
  await aba.getByRole('button', {name: 'Registrar pagamento'}).click();
  const aviso = principal.titulo('Servidor indisponível');
  await aviso.waitFor();
  noAr = true;
  await aviso.waitFor({state: 'detached', timeout: 10_000});
  // The order is read again: the payment the server recorded is there, and nothing is due.
  await expect
    .poll(() => d.linhas('Pagamentos'))
    .toEqual([expect.stringMatching(/Dinheiro\tR\$.50,00\tPago/)]);
  expect(await aba.getByText('Nenhum pagamento lançado.').count()).toBe(0);
  const os = await ponte.chamar('os_obter', {id: loja.os});
  expect(os.recebimentos).toHaveLength(1);
});
