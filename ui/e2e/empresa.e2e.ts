import {execFileSync} from 'node:child_process';
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';
import type {Locator, Page} from 'playwright-core';

import {TELAS, expect, fotografar, test} from './apoio/ambiente';
import {TAMANHOS, falhasDeLeiaute} from './apoio/medidas';
import {type ArquivoImagem, ModeloEmpresa} from './modelos/ModeloEmpresa';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import type {ModeloPrincipal} from './modelos/ModeloPrincipal';

/** A PNG drawn by the page: its left half transparent, its right half red. */
async function pngMeioTransparente(pagina: Page, l: number, a: number): Promise<ArquivoImagem> {
  const url = await pagina.evaluate(
    ([l, a]) => {
      const c = document.createElement('canvas');
      c.width = l;
      c.height = a;
      const ctx = c.getContext('2d')!;
      ctx.fillStyle = '#ff0000';
      ctx.fillRect(l / 2, 0, l / 2, a);
      return c.toDataURL('image/png');
    },
    [l, a],
  );
  return {
    name: 'logo.png',
    mimeType: 'image/png',
    buffer: Buffer.from(url.slice(url.indexOf(',') + 1), 'base64'),
  };
}

/** Size and the colour (r, g, b, alpha) at a few points, in fractions of width and height. */
async function lerImagem(pagina: Page, url: string, pontos: [number, number][]) {
  return pagina.evaluate(
    async ([url, pontos]) => {
      const img = new Image();
      img.src = url;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const ctx = c.getContext('2d')!;
      ctx.drawImage(img, 0, 0);
      return {
        tamanho: [img.width, img.height],
        cores: pontos.map(([x, y]) => [
          ...ctx.getImageData(Math.floor(x * img.width), Math.floor(y * img.height), 1, 1).data,
        ]),
      };
    },
    [url, pontos] as const,
  );
}

/** What an element looks like on screen at a few points of its box. */
async function corNaTela(alvo: Locator, pontos: [number, number][]) {
  const png = await alvo.screenshot();
  return (await lerImagem(alvo.page(), `data:image/png;base64,${png.toString('base64')}`, pontos))
    .cores;
}

async function entrar(ponte: {url: string; primeiroUso: () => Promise<void>}, pagina: Page) {
  await ponte.primeiroUso();
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  await principal.ir('Minha empresa');
  return {principal, tela: await ModeloEmpresa.esperar(pagina)};
}

/** What an element reads, with the currency's non-breaking spaces as plain ones. */
const ler = async (l: Locator) => (await l.innerText()).replace(/\u00a0/g, ' ');

const nomeLateral = (principal: ModeloPrincipal) =>
  principal.pagina.locator('.lateral-empresa').textContent();

test('company: refusals, the form saved with a transparent logo, undo, removing the logo', async ({
  ponte,
  pagina,
}) => {
  const {principal, tela} = await entrar(ponte, pagina);
  const salvar = tela.botao('Salvar');
  const desfazer = tela.botao('Desfazer');
  expect(await tela.campo('Nome da assistência (nome fantasia) *').inputValue()).toBe(
    'Oficina Modelo',
  );
  expect([await salvar.isDisabled(), await desfazer.isDisabled()]).toEqual([true, true]);
  expect(await tela.caixaLogo.getAttribute('class')).toBe('caixa-logo vazia');

  const nome = tela.campo('Nome da assistência (nome fantasia) *');
  await nome.fill('   ');
  await salvar.click();
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('Informe o nome da assistência (nome fantasia).');
  await nome.fill('Oficina Modelo');

  // A wrong check digit is marked while typing and refused at saving, before anything is sent.
  const cnpj = tela.campo('CNPJ ou CPF');
  await cnpj.pressSequentially('11222333000182');
  expect(await cnpj.inputValue()).toBe('11.222.333/0001-82');
  await tela.texto('Número inválido').waitFor();
  await salvar.click();
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('CNPJ ou CPF inválido. Confira os números.');
  expect((await ponte.chamar('empresa_obter')).cnpj_cpf).toBe('');
  await cnpj.fill('');
  await cnpj.pressSequentially('11222333000181');
  expect(await tela.texto('Número inválido').count()).toBe(0);

  // The core's own refusal reaches the same box, and nothing is stored.
  await tela.campo('CEP').pressSequentially('8801000');
  await salvar.click();
  await expect.poll(() => tela.erro.textContent()).toBe('CEP deve ter 8 números.');
  expect((await ponte.chamar('empresa_obter')).cep).toBe('');
  await tela.campo('CEP').fill('88010000');

  // A file of a type the logo does not take is refused; the box stays empty.
  await tela.escolherLogo({name: 'a.tiff', mimeType: 'image/tiff', buffer: Buffer.from('II*')});
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('Escolha uma imagem PNG, JPG, WebP, SVG ou BMP.');
  await tela.escolherLogo(await pngMeioTransparente(pagina, 1600, 400));
  await tela.caixaLogo.locator('img').waitFor();
  expect(await tela.erro.count()).toBe(0);
  await tela.botao('Trocar imagem').waitFor();

  await tela.preencher({
    'Nome da assistência (nome fantasia) *': '  Conserta Tudo  ',
    'Razão social': 'Conserta Tudo Eletrônicos Ltda',
    'E-mail': 'CONTATO@ConsertaTudo.com.br',
    'Rua / avenida': 'Rua das Flores',
    Número: '120',
    Cidade: 'Joinville',
    'Texto livre no fim de cada impressão': 'Seg. a sex. 9h às 18h',
  });
  await tela.campo('Telefone').pressSequentially('4733334444');
  // A list's label reads with its chosen option.
  const uf = tela.raiz.getByLabel(/^UF/);
  expect(await uf.locator('option').allTextContents()).toHaveLength(28);
  await uf.selectOption('SC');
  await fotografar(pagina, 'empresa-editando');
  // Enter in a single-line field saves like the button.
  await tela.campo('Cidade').press('Enter');
  await expect
    .poll(() => tela.ok.textContent())
    .toBe('Dados da empresa salvos. As próximas impressões já saem com eles.');

  const gravada = await ponte.chamar('empresa_obter');
  expect(gravada).toMatchObject({
    nome_fantasia: 'Conserta Tudo',
    cnpj_cpf: '11.222.333/0001-81',
    email: 'contato@consertatudo.com.br',
    cep: '88010-000',
    telefone: '(47) 3333-4444',
    uf: 'SC',
    texto_rodape: 'Seg. a sex. 9h às 18h',
  });
  // Reduced to 800 × 200, a PNG whose transparent half stayed transparent.
  expect(gravada.logo).toMatch(/^data:image\/png;base64,/);
  expect(
    await lerImagem(pagina, gravada.logo, [
      [0.1, 0.5],
      [0.9, 0.5],
    ]),
  ).toEqual({
    tamanho: [800, 200],
    cores: [
      [0, 0, 0, 0],
      [255, 0, 0, 255],
    ],
  });
  // The form follows the stored record (trimmed, lower-cased); both buttons are off again.
  expect(await tela.campo('Nome da assistência (nome fantasia) *').inputValue()).toBe(
    'Conserta Tudo',
  );
  expect(await tela.campo('E-mail').inputValue()).toBe('contato@consertatudo.com.br');
  expect([await salvar.isDisabled(), await desfazer.isDisabled()]).toEqual([true, true]);
  // "Desfazer" clicked is off at once: the focus goes to the first field, not to the page.
  await tela.campo('Complemento').fill('Sala 2');
  await desfazer.click();
  await expect
    .poll(() =>
      tela
        .campo('Nome da assistência (nome fantasia) *')
        .evaluate((e) => e === document.activeElement),
    )
    .toBe(true);
  expect(await tela.campo('Complemento').inputValue()).toBe('');
  // The shell took the saved record: the sidebar shows the new name and the logo.
  expect(await nomeLateral(principal)).toBe('Conserta Tudo');
  expect(await pagina.locator('.lateral-logo').getAttribute('src')).toBe(gravada.logo);
  // On screen the transparent half of the logo box is white.
  const [transparente, vermelho] = await corNaTela(tela.caixaLogo.locator('img'), [
    [0.1, 0.5],
    [0.9, 0.5],
  ]);
  expect(transparente).toEqual([255, 255, 255, 255]);
  expect(vermelho.slice(0, 3)).toEqual([255, 0, 0]);
  await fotografar(pagina, 'empresa-salva');

  // An edit clears the success text; "Desfazer" puts the stored record back.
  await tela.campo('Bairro').fill('Centro');
  expect(await tela.ok.count()).toBe(0);
  await desfazer.click();
  expect(await tela.campo('Bairro').inputValue()).toBe('');
  expect(await salvar.isDisabled()).toBe(true);

  // Removing the logo and saving stores it empty; the sidebar shows no image.
  await tela.botao('Remover').click();
  expect(await tela.caixaLogo.innerText()).toBe('Clique para escolher\nPNG, JPG, WebP ou SVG');
  await salvar.click();
  await tela.ok.waitFor();
  expect((await ponte.chamar('empresa_obter')).logo).toBe('');
  expect(await pagina.locator('.lateral-logo').count()).toBe(0);
  await tela.botao('Escolher imagem').waitFor();

  // Leaving the screen drops unsaved edits; the stored record is untouched.
  await tela.campo('Bairro').fill('Centro');
  await principal.ir('Sobre');
  await principal.ir('Minha empresa');
  expect(await (await ModeloEmpresa.esperar(pagina)).campo('Bairro').inputValue()).toBe('');
});

/** The print area as the window prints it: a PDF, its first page's size in whole mm, a PNG of it. */
async function imprimirPdf(pagina: Page, nome: string): Promise<number[]> {
  mkdirSync(TELAS, {recursive: true});
  const pdf = join(TELAS, `${nome}.pdf`);
  await pagina.pdf({path: pdf, printBackground: true, preferCSSPageSize: true});
  execFileSync('pdftoppm', ['-png', '-r', '70', '-f', '1', '-l', '1', pdf, join(TELAS, nome)]);
  const [, l, a] = /Page size:\s+([\d.]+) x ([\d.]+) pts/.exec(
    execFileSync('pdfinfo', [pdf]).toString(),
  )!;
  return [l, a].map((pt) => Math.round((Number(pt) * 25.4) / 72));
}

test('company: an e-mail of 40 characters and a long site show whole in their fields at both sizes', async ({
  ponte,
  pagina,
}) => {
  const {tela} = await entrar(ponte, pagina);
  await tela.preencher({
    'E-mail': 'atendimento@oficinasaojoaobatista.com.br',
    'Site ou Instagram': 'www.oficinasaojoaobatista.com.br',
  });
  for (const tamanho of TAMANHOS) {
    await pagina.setViewportSize(tamanho);
    await fotografar(pagina, `empresa-contato-${tamanho.width}x${tamanho.height}`);
    expect(await falhasDeLeiaute(pagina)).toEqual([]);
  }
});

test('company: the header copy and the print preview follow unsaved edits; the samples printed', async ({
  ponte,
  pagina,
}) => {
  const {tela} = await entrar(ponte, pagina);
  await tela.preencher({
    'Nome da assistência (nome fantasia) *': 'Conserta Tudo Assistência Técnica de Celulares',
    'Razão social': 'Conserta Tudo Eletrônicos Ltda',
    'Inscrição estadual': '123.456.789',
    'Rua / avenida': 'Rua das Flores',
    Número: '120',
    Bairro: 'Centro',
    Cidade: 'Joinville',
    'Texto livre no fim de cada impressão': 'Seg. a sex. 9h às 18h\nChave PIX: 11.222.333/0001-81',
  });
  await tela.campo('CNPJ ou CPF').fill('11222333000181');
  await tela.campo('Telefone').fill('47999998888');
  await tela.campo('WhatsApp').fill('47999998888');
  await tela.raiz.getByLabel(/^UF/).selectOption('SC');
  await tela.escolherLogo(await pngMeioTransparente(pagina, 1600, 400));

  // The header copy: the A4 header of the unsaved form, nothing of the body or footer. In its
  // narrow column a line wraps between its parts, without the sign that joined them there; a sign
  // is bound to the part after it.
  const cab = tela.cabecalho;
  await cab.locator('img.doc-logo').waitFor();
  expect(await cab.innerText()).toBe(
    [
      'Conserta Tudo Assistência Técnica de Celulares',
      'Conserta Tudo Eletrônicos Ltda',
      'CNPJ 11.222.333/0001-81',
      'IE 123.456.789',
      'Rua das Flores, 120 -\u00a0Centro',
      'Joinville/SC',
      '(47) 9 9999-8888',
      'ORDEM DE SERVIÇO',
      'Nº 000123',
      '24/11/2026',
    ].join('\n'),
  );
  // The logo's transparent half prints white.
  const [branco, vermelho] = await corNaTela(cab.locator('img.doc-logo'), [
    [0.1, 0.5],
    [0.9, 0.5],
  ]);
  expect(branco).toEqual([255, 255, 255, 255]);
  expect(vermelho.slice(0, 3)).toEqual([255, 0, 0]);
  await fotografar(pagina, 'empresa-cabecalho');

  const previa = await tela.abrirPrevia();
  const abas = previa.raiz.getByRole('tab');
  expect(await abas.allTextContents()).toEqual(['OS em A4', 'OS em cupom 80 mm', 'Relatório']);
  expect(await previa.raiz.getByRole('tab', {selected: true}).textContent()).toBe('OS em A4');
  const papel = previa.raiz.locator('.previa-papel');
  const area = pagina.locator('.area-impressao');
  expect(await papel.locator('.doc-nome').textContent()).toBe(
    'Conserta Tudo Assistência Técnica de Celulares',
  );
  expect(await ler(papel)).toContain('Troca de tela (serviço)\t1\tR$ 80,00\tR$ 80,00');
  expect(await ler(papel)).toContain('Total\tR$ 425,00');
  expect(await papel.locator('.doc-rodape-texto').innerText()).toBe(
    'Seg. a sex. 9h às 18h\nChave PIX: 11.222.333/0001-81',
  );
  await fotografar(pagina, 'empresa-previa-os-a4');
  // The print area holds the same sample, and the window prints it on its paper.
  expect(await area.locator('.doc-a4 .doc-corpo').textContent()).toBe(
    await papel.locator('.doc-corpo').textContent(),
  );
  expect(await imprimirPdf(pagina, 'empresa-pdf-os-a4')).toEqual([210, 297]);
  const nomeImpresso = () => area.locator('.doc[data-nome]').getAttribute('data-nome');
  expect(await nomeImpresso()).toBe('Nº 000123 - Ordem de serviço');

  await previa.raiz.getByRole('tab', {name: 'OS em cupom 80 mm'}).click();
  await area.locator('.doc-cupom').waitFor({state: 'attached'});
  expect(await ler(papel)).toContain('TOTAL\nR$ 425,00');
  // The same sample on the roll is another file and another job.
  expect(await nomeImpresso()).toBe('Nº 000123 - Ordem de serviço (cupom 80 mm)');
  await fotografar(pagina, 'empresa-previa-os-cupom');
  // The roll is 80 mm wide and as long as the receipt.
  const [largura, altura] = await imprimirPdf(pagina, 'empresa-pdf-os-cupom');
  expect(largura).toBe(80);
  expect(altura).toBeGreaterThan(80);
  expect(altura).toBeLessThan(250);

  await previa.raiz.getByRole('tab', {name: 'Relatório'}).click();
  await papel.getByText('Relatório de OS por status').waitFor();
  expect(await ler(papel)).toContain('Total\t51\tR$ 15.909,00');
  await fotografar(pagina, 'empresa-previa-relatorio');
  expect(await imprimirPdf(pagina, 'empresa-pdf-relatorio')).toEqual([210, 297]);

  // The print button calls the window's printing; closing leaves the form as it was.
  await pagina.evaluate(() => {
    (window as unknown as {impressoes: number}).impressoes = 0;
    window.print = () => void (window as unknown as {impressoes: number}).impressoes++;
  });
  await previa.botaoRodape('Imprimir / salvar PDF').click();
  expect(await pagina.evaluate(() => (window as unknown as {impressoes: number}).impressoes)).toBe(
    1,
  );
  await previa.botaoRodape('Fechar').click();
  expect(await area.count()).toBe(0);
  expect(await tela.botao('Salvar').isDisabled()).toBe(false);

  // Without a trade name the header names the shop "Sua assistência".
  await tela.campo('Nome da assistência (nome fantasia) *').fill('');
  expect(await cab.locator('.doc-nome').textContent()).toBe('Sua assistência');

  // In dark mode the logo box, the header copy and the paper stay white.
  await tela.campo('Nome da assistência (nome fantasia) *').fill('Conserta Tudo');
  await tela.salvar();
  await tela.ok.waitFor();
  // Read and acted after (a key): the save is seen, so the next load has nothing to tell of it.
  await pagina.keyboard.press('Shift');
  await pagina.evaluate(() =>
    localStorage.setItem('zantu-aparencia', JSON.stringify({tema: 'azul', modo: 'escuro'})),
  );
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  await principal.ir('Minha empresa');
  const escura = await ModeloEmpresa.esperar(pagina);
  await escura.cabecalho.locator('img.doc-logo').waitFor();
  expect(await escura.cabecalho.evaluate((e) => getComputedStyle(e).backgroundColor)).toBe(
    'rgb(255, 255, 255)',
  );
  await fotografar(pagina, 'empresa-escuro');
  await (await escura.abrirPrevia()).raiz.locator('.previa-papel .doc-nome').waitFor();
  await fotografar(pagina, 'empresa-previa-escuro');
});
