import {execFileSync} from 'node:child_process';
import {join} from 'node:path';

import {TELAS, type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {INFO_SERVIDOR} from './apoio/terminal';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {ModeloPdv} from './modelos/ModeloPdv';
import {botoesRodape} from './modelos/ModeloTela';

const NBSP = '\u00a0';
/** Money as the page writes it. */
const r$ = (texto: string) => `R$${NBSP}${texto}`;

interface Produto {
  nome: string;
  preco: number;
  estoque?: number;
  codigo?: string;
  tipo?: 'produto' | 'servico';
}

/** A catalogue item through the core; answers its id. */
function cadastrar(ponte: Ponte, p: Produto): Promise<number> {
  const controla = (p.tipo ?? 'produto') === 'produto';
  return ponte.chamar('catalogo_salvar', {
    x: {
      id: null,
      tipo: p.tipo ?? 'produto',
      nome: p.nome,
      codigo_barras: p.codigo ?? '',
      categoria: '',
      unidade: 'un',
      preco: p.preco,
      custo_medio: 0,
      estoque_minimo: 0,
      controla_estoque: controla,
      comissionavel: false,
      ativo: true,
      estoque_inicial: controla ? (p.estoque ?? 0) : 0,
    },
  });
}

async function disponivel(ponte: Ponte, id: number): Promise<number> {
  const itens = await ponte.chamar('catalogo_listar', {
    f: {inativos: true},
  });
  return itens.find((i) => i.id === id)!.disponivel;
}

const CABO = {nome: 'Cabo USB-C', preco: 2990, estoque: 5, codigo: '7890000000017'};
const PELICULA = {nome: 'Película de vidro', preco: 1500, estoque: 1};

test('a sale by barcode and by name, discounts, cash with change and a card, the receipt on the roll', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const cabo = await cadastrar(ponte, CABO);
  const pelicula = await cadastrar(ponte, PELICULA);
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  await expect.poll(() => pdv.busca.evaluate((e) => e === document.activeElement)).toBe(true);
  expect(await pdv.lerCarrinho()).toEqual([['Leia o código de barras ou busque o item acima.']]);

  // The reader's Enter adds the item while the name search of the same text is still running,
  // and that late answer opens no list over the emptied box.
  let buscasAtrasadas = 0;
  await pagina.route(`${ponte.url}/ponte/chamar`, async (rota) => {
    if (rota.request().postDataJSON()?.cmd === 'catalogo_listar') {
      buscasAtrasadas++;
      await new Promise((r) => setTimeout(r, 1500));
    }
    await rota.continue();
  });
  await pdv.lerCodigo(CABO.codigo);
  await pdv.linha('Cabo USB-C').waitFor({timeout: 1000});
  await pdv.lerCodigo(CABO.codigo);
  await expect.poll(() => pdv.campoLinha('Cabo USB-C', 'qtd').inputValue()).toBe('2');
  expect(buscasAtrasadas).toBeGreaterThan(0);
  await pagina.waitForTimeout(1800);
  expect(await pdv.sugestoes.count()).toBe(0);
  expect(await pdv.busca.inputValue()).toBe('');
  await pagina.unroute(`${ponte.url}/ponte/chamar`);

  // A code that names nothing.
  await pdv.lerCodigo('000123');
  await expect.poll(() => pdv.erro.textContent()).toBe('Nada encontrado com o código "000123".');

  // By name: the drop-down shows price and stock; choosing clears the error and the box.
  await pdv.busca.fill('pelí');
  await expect
    .poll(() => pdv.sugestoes.getByRole('option').allInnerTexts())
    .toEqual([`Película de vidro\n${r$('15,00')} · estoque 1`]);
  await fotografar(pagina, 'pdv-busca');
  await pdv.escolherSugestao('Película de vidro');
  expect(await pdv.erro.count()).toBe(0);
  expect(await pdv.busca.inputValue()).toBe('');

  // More than the stock is only a warning.
  await pdv.campoLinha('Película de vidro', 'qtd').fill('2');
  await pdv.linha('só 1 em estoque').waitFor();
  await pdv.campoLinha('Película de vidro', 'qtd').fill('1');
  await pdv.linha('só 1 em estoque').waitFor({state: 'detached'});

  await pdv.campoLinha('Cabo USB-C', 'desconto').fill('5,00');
  expect(await pdv.lerCarrinho()).toEqual([
    ['Cabo USB-C', '2', '29,90', '5,00', r$('54,80')],
    ['Película de vidro', '1', '15,00', '0,00', r$('15,00')],
  ]);
  await pagina.getByLabel('Desconto', {exact: true}).fill('1,00');
  await expect.poll(() => pagina.locator('.total-pdv').innerText()).toMatch(/Total\s+R\$\s68,80/);

  // A card cannot pay more than is missing; cash can, and the excess is change.
  await pdv.lancar('Cartão de débito', '80,00');
  await expect
    .poll(() => pdv.erro.textContent())
    .toBe('Valor maior que o que falta. Troco só em dinheiro.');
  // Enter on "Forma" launches it too, as it does in a dialog.
  await pdv.campo('Valor').fill('38,80');
  await pdv.forma.press('Enter');
  // The amount field follows what is still missing once the payment is in.
  await expect.poll(() => pagina.getByLabel('Valor', {exact: true}).inputValue()).toBe('30,00');
  await pdv.escolherForma('Dinheiro');
  // Enter in "Valor recebido" launches it, as "Lançar pagamento" does.
  await pdv.campo('Valor recebido').fill('50,00');
  await pdv.campo('Valor recebido').press('Enter');
  await expect.poll(() => pdv.troco.innerText()).toBe(`Troco: ${r$('20,00')}`);
  expect(await pdv.saldo.innerText()).toMatch(/Pago\s+R\$\s68,80/);
  expect(
    await pagina
      .getByRole('list', {name: 'Pagamentos lançados'})
      .getByRole('listitem')
      .allInnerTexts(),
  ).toEqual([
    expect.stringMatching(/^Cartão de débito\s+R\$\s38,80\s+×$/),
    expect.stringMatching(/^Dinheiro\s+R\$\s30,00\s+×$/),
  ]);
  expect(await pdv.botao('Lançar pagamento').count()).toBe(0);
  // The last payment's form is gone: the focus goes on to "Finalizar venda", not to the page.
  expect(await pdv.botao('Finalizar venda').evaluate((e) => e === document.activeElement)).toBe(
    true,
  );
  await fotografar(pagina, 'pdv-nova-venda');

  // The program keeps the sale's answer until the page says its number is on screen.
  const chaves: string[] = [];
  const mostradas: unknown[] = [];
  pagina.on('request', (r) => {
    if (r.url().endsWith('/ponte/chamar') && r.postDataJSON()?.cmd === 'venda_finalizar') {
      chaves.push(r.postDataJSON().chave);
    }
    if (r.url().endsWith('/ponte/rede_mostradas')) mostradas.push(r.postDataJSON().mostradas);
  });
  // One click sends one sale, however fast the second comes.
  const finalizar = pdv.botao('Finalizar venda');
  await finalizar.evaluate((b: HTMLButtonElement) => {
    b.click();
    b.click();
  });
  const dialogo = pdv.venda('Venda nº 1 concluída');
  await dialogo.raiz.waitFor();
  expect(chaves).toHaveLength(1);
  // Drawn is not seen: the clerk's next input in the window is (a key here).
  await pagina.waitForTimeout(300);
  expect(mostradas).toEqual([]);
  await pagina.keyboard.press('Shift');
  await expect.poll(() => mostradas).toEqual([[chaves[0].replace(/-1$/, '')]]);
  // Its primary button "Nova venda" is focused: Enter goes on to the next sale.
  expect(await dialogo.botao('Nova venda').evaluate((e) => e === document.activeElement)).toBe(
    true,
  );
  expect(await dialogo.raiz.locator('.troco').innerText()).toBe(`Troco: ${r$('20,00')}`);
  await dialogo
    .texto(`Total: ${r$('68,80')}. O estoque já foi baixado e o valor entrou no caixa do dia.`)
    .waitFor();
  expect(await ponte.chamar('vendas_listar', {inicio: '', fim: '2999-12-31'})).toHaveLength(1);
  expect(await disponivel(ponte, cabo)).toBe(3);
  expect(await disponivel(ponte, pelicula)).toBe(0);
  expect(await botoesRodape(dialogo)).toEqual(['Imprimir cupom', 'Nova venda']);
  await fotografar(pagina, 'pdv-concluida');

  // The print area holds the receipt; printed, it is the 80 mm roll.
  const area = pagina.locator('.area-impressao');
  await pagina.emulateMedia({media: 'print'});
  await expect
    .poll(() => area.innerText())
    .toMatch(
      new RegExp(
        [
          'COMPROVANTE DE VENDA',
          'Venda nº 1 ·\\s\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d',
          '2x Cabo USB-C \\(-R\\$\\s5,00\\)\\s+R\\$\\s54,80',
          '1x Película de vidro\\s+R\\$\\s15,00',
          'Desconto\\s+-R\\$\\s1,00',
          'TOTAL\\s+R\\$\\s68,80',
          'Cartão de débito\\s+R\\$\\s38,80',
          'Dinheiro\\s+R\\$\\s30,00',
          // What the client handed over in cash, and the change, under its line.
          'Recebido\\s+R\\$\\s50,00',
          'Troco\\s+R\\$\\s20,00',
          'Não é documento fiscal. Atendido por Ana Admin.',
        ].join('[\\s\\S]*'),
      ),
    );
  const pdf = join(TELAS, 'pdv-cupom.pdf');
  // The page rule's size wins when the engine reads it; the roll's own width stands in otherwise.
  await pagina.pdf({path: pdf, preferCSSPageSize: true, width: '80mm', height: '200mm'});
  const larguraDoc = await area.locator('.doc').evaluate((d) => d.getBoundingClientRect().width);
  // The roll's 72 mm of text (96 px to the inch), which the print rules centre on its 80 mm.
  expect(larguraDoc).toBeCloseTo((72 / 25.4) * 96, 0);
  execFileSync('pdftoppm', ['-png', '-r', '110', '-singlefile', pdf, join(TELAS, 'pdv-cupom')]);
  const largura = Number(
    /Page size:\s+([\d.]+)/.exec(execFileSync('pdfinfo', [pdf]).toString())?.[1],
  );
  // 80 mm in points.
  expect(largura).toBeCloseTo((80 / 25.4) * 72, 0);
  expect(execFileSync('pdftotext', ['-layout', pdf, '-']).toString()).toMatch(
    /Dinheiro\s+R\$\s30,00\n\s*Recebido\s+R\$\s50,00\n\s*Troco\s+R\$\s20,00/,
  );
  await pagina.emulateMedia({media: 'screen'});

  // "Nova venda" empties the sale for the next one.
  await dialogo.botao('Nova venda').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  expect(await pdv.busca.evaluate((e) => e === document.activeElement)).toBe(true);
  expect(await pdv.lerCarrinho()).toEqual([['Leia o código de barras ou busque o item acima.']]);
  expect(await pdv.troco.count()).toBe(0);
  expect(await pagina.getByLabel('Desconto', {exact: true}).inputValue()).toBe('0,00');

  await pdv.aba('Vendas');
  await expect
    .poll(() => pdv.vendas.locator('tbody tr').allInnerTexts())
    .toEqual([
      expect.stringMatching(
        /^1\s+\d\d\/\d\d\/\d{4} \d\d:\d\d\s+—\s+Cartão de débito, Dinheiro\s+Ana Admin\s+R\$\s68,80$/,
      ),
    ]);
  await pagina.getByText(`Total vendido: ${r$('68,80')}`).waitFor();
});

test("a scan typed right after each of the counter's buttons is never lost", async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await cadastrar(ponte, {...CABO, estoque: 50});
  await cadastrar(ponte, {...PELICULA, codigo: '7890000000024'});
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  await expect.poll(() => pdv.busca.evaluate((e) => e === document.activeElement)).toBe(true);
  const qtdCabo = () => pdv.campoLinha('Cabo USB-C', 'qtd').inputValue();
  // Typed wherever the focus is, fast and ended with Enter, as the reader does: no click first.
  const ler = async (codigo: string) => {
    await pagina.keyboard.type(codigo, {delay: 2});
    await pagina.keyboard.press('Enter');
  };
  const focado = () =>
    pagina.evaluate(() => {
      const a = document.activeElement;
      return a === document.body ? 'body' : `${a?.tagName} ${a?.getAttribute('placeholder') ?? ''}`;
    });
  const perdidas: string[] = [];
  /** `acao`, then a scan of the cable: its quantity must reach `qtd`. */
  const depois = async (nome: string, acao: () => Promise<void>, qtd: string) => {
    await acao();
    const onde = await focado();
    await ler(CABO.codigo);
    try {
      await expect.poll(qtdCabo, {timeout: 5000}).toBe(qtd);
    } catch {
      perdidas.push(`${nome}: o foco ficou em ${onde}; a quantidade ficou em ${await qtdCabo()}`);
      // The next step starts from a cart as expected.
      await pdv.campoLinha('Cabo USB-C', 'qtd').fill(qtd);
      await pdv.busca.click();
    }
  };

  /** What is missing, in cash, by the button. */
  const pagarEmDinheiro = async () => {
    await pdv.escolherForma('Dinheiro');
    await pdv.botao('Lançar pagamento').click();
  };

  await ler(CABO.codigo);
  await pdv.linha('Cabo USB-C').waitFor();
  await ler('7890000000024');
  await pdv.linha('Película de vidro').waitFor();
  await depois('o × de uma linha', () => pdv.botao('Remover Película de vidro').click(), '2');
  await depois(
    'a quantidade confirmada com Enter',
    async () => {
      await pdv.campoLinha('Cabo USB-C', 'qtd').fill('4');
      await pdv.campoLinha('Cabo USB-C', 'qtd').press('Enter');
    },
    '5',
  );
  await depois(
    'o diálogo do item avulso fechado',
    async () => {
      await pdv.botao('+ Item avulso (fora do catálogo)').click();
      await pdv.dialogo('Item avulso').botao('Cancelar').click();
      await pdv.dialogo('Item avulso').raiz.waitFor({state: 'detached'});
    },
    '6',
  );
  await depois('um item avulso adicionado', () => pdv.adicionarAvulso('Capinha', '10,00'), '7');
  await depois('um pagamento lançado', () => pdv.lancar('PIX', '10,00'), '8');
  await depois('um pagamento removido', () => pdv.botao('Remover pagamento PIX').click(), '9');
  await depois(
    'a venda paga inteira pelo botão',
    async () => {
      await pagarEmDinheiro();
      await pdv.saldo.filter({hasText: 'Pago'}).waitFor();
    },
    '10',
  );
  await depois('um clique fora dos campos', () => pagina.locator('.pdv-falta').click(), '11');
  await depois(
    'a venda concluída e sua mensagem fechada',
    async () => {
      await pagarEmDinheiro();
      await pdv.botao('Finalizar venda').click();
      const concluida = pdv.venda('Venda nº 1 concluída');
      await concluida.botao('Nova venda').click();
      await concluida.raiz.waitFor({state: 'detached'});
    },
    '1',
  );
  await depois(
    '"Limpar"',
    async () => {
      await pdv.botao('Limpar').click();
      await pdv.linha('Cabo USB-C').waitFor({state: 'detached'});
    },
    '1',
  );
  await fotografar(pagina, 'pdv-leitura-apos-botoes');
  expect(perdidas).toEqual([]);
});

test('a loose item; credit refused without a client with the core text, then sold on credit to one', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await cadastrar(ponte, CABO);
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);

  await pdv.botao('+ Item avulso (fora do catálogo)').click();
  const avulso = pdv.dialogo('Item avulso');
  expect(await avulso.botao('Adicionar').isDisabled()).toBe(true);
  await avulso.campo('Descrição').fill('   ');
  expect(await avulso.botao('Adicionar').isDisabled()).toBe(true);
  await avulso.preencher({
    Descrição: 'Instalação de película',
    Quantidade: '0',
    'Valor unitário': '20,00',
  });
  expect(await avulso.campo('Quantidade').inputValue()).toBe('1');
  await fotografar(pagina, 'pdv-item-avulso');
  // Enter in a field adds the item, as "Adicionar" does.
  await avulso.campo('Valor unitário').press('Enter');
  await avulso.raiz.waitFor({state: 'detached'});
  // Enter on a name whose drop-down holds a single item adds that item.
  await pdv.busca.fill('usb');
  await pdv.sugestoes.getByRole('option').waitFor();
  await pdv.busca.press('Enter');
  await pdv.linha('Cabo USB-C').waitFor();
  expect(await pdv.erro.count()).toBe(0);
  expect(await pdv.lerCarrinho()).toEqual([
    ['Instalação de película', '1', '20,00', '0,00', r$('20,00')],
    ['Cabo USB-C', '1', '29,90', '0,00', r$('29,90')],
  ]);

  await pdv.escolherForma('A prazo');
  const vencimento = await pdv.campo('Vencimento').inputValue();
  expect(vencimento).toMatch(/^\d{4}-\d\d-\d\d$/);
  await pdv.botao('Lançar pagamento').click();
  const texto = 'Venda a prazo precisa de cliente.';
  await expect.poll(() => pdv.erro.textContent()).toBe(texto);
  expect(await pdv.saldo.innerText()).toMatch(/Falta\s+R\$\s49,90/);
  expect(await pdv.botao('Finalizar venda').isDisabled()).toBe(true);
  await fotografar(pagina, 'pdv-prazo-sem-cliente');
  // The page says what the core itself answers, and nothing was sold.
  const venda = {
    cliente_id: null,
    desconto: 0,
    itens: [{catalogo_id: null, descricao: 'Película', qtd: 1, valor_unit: 4990, desconto: 0}],
    pagamentos: [{forma_pagamento_id: null, valor: 4990, a_prazo: true, vencimento}],
  };
  await expect(ponte.chamar('venda_finalizar', {v: venda})).rejects.toThrow(texto);
  expect(await ponte.chamar('vendas_listar', {inicio: '', fim: '2999-12-31'})).toEqual([]);

  // With a client chosen, the rest goes on credit, due a month from today.
  await ponte.chamar('cliente_salvar', {
    x: {id: null, tipo: 'PF', nome: 'Bruna Costa', cpf_cnpj: '529.982.247-25'},
  });
  // The client picker takes the first client found on Enter.
  await pagina.getByPlaceholder('Digite nome, telefone ou CPF do cliente').fill('Bruna');
  await pagina
    .getByRole('listbox', {name: 'Clientes encontrados'})
    .getByRole('option', {name: /Bruna Costa/})
    .waitFor();
  await pagina.getByPlaceholder('Digite nome, telefone ou CPF do cliente').press('Enter');
  await pdv.botao('Trocar').waitFor();
  expect(await pagina.locator('.seletor-cliente.escolhido b').textContent()).toBe('Bruna Costa');
  // The focus goes on to the next field, the sale's discount, never to the page's body.
  const desconto = pagina.getByLabel('Desconto', {exact: true});
  await expect.poll(() => desconto.evaluate((e) => e === document.activeElement)).toBe(true);
  // "Trocar" brings the search back with the focus in it; Enter picks the same client again.
  await pdv.botao('Trocar').click();
  const buscaCliente = pagina.getByPlaceholder('Digite nome, telefone ou CPF do cliente');
  await expect.poll(() => buscaCliente.evaluate((e) => e === document.activeElement)).toBe(true);
  await buscaCliente.fill('Bruna');
  await pagina
    .getByRole('listbox', {name: 'Clientes encontrados'})
    .getByRole('option', {name: /Bruna Costa/})
    .waitFor();
  await pagina.keyboard.press('Enter');
  await pdv.botao('Trocar').waitFor();
  await expect.poll(() => desconto.evaluate((e) => e === document.activeElement)).toBe(true);
  await pdv.lancar('Dinheiro', '10,00');
  await pdv.escolherForma('A prazo');
  expect(await pdv.campo('Valor').inputValue()).toBe('39,90');
  await pdv.botao('Lançar pagamento').click();
  const [a, m, d] = vencimento.split('-');
  expect(
    await pagina
      .getByRole('list', {name: 'Pagamentos lançados'})
      .getByRole('listitem')
      .allInnerTexts(),
  ).toEqual([
    expect.stringMatching(/^Dinheiro\s+R\$\s10,00\s+×$/),
    expect.stringMatching(new RegExp(`^A prazo \\(vence ${d}/${m}/${a}\\)\\s+R\\$\\s39,90\\s+×$`)),
  ]);
  expect(await pdv.erro.count()).toBe(0);
  await fotografar(pagina, 'pdv-prazo');
  await pdv.botao('Finalizar venda').click();
  const dialogo = pdv.venda('Venda nº 1 concluída');
  await dialogo.raiz.waitFor();
  // Its primary button "Nova venda" is focused: Enter goes on to the next sale.
  expect(await dialogo.botao('Nova venda').evaluate((e) => e === document.activeElement)).toBe(
    true,
  );
  expect(await dialogo.raiz.locator('.troco').count()).toBe(0);
  // What was paid entered the day's cash; the part on credit went to the receivables.
  await dialogo
    .texto(
      `Total: ${r$('49,90')}. O estoque já foi baixado, ${r$('10,00')} entrou no caixa do dia ` +
        `e o valor a prazo (${r$('39,90')}) ficou em Contas a receber.`,
    )
    .waitFor();
  await pagina.emulateMedia({media: 'print'});
  await expect
    .poll(() => pagina.locator('.area-impressao').innerText())
    .toMatch(
      new RegExp(
        [
          'Cliente: Bruna Costa ·\\s529.982.247-25',
          'Instalação de película\\s+R\\$\\s20,00',
          'TOTAL\\s+R\\$\\s49,90',
          'Dinheiro\\s+R\\$\\s10,00',
          `A prazo \\(${d}/${m}/${a}\\)\\s+R\\$\\s39,90`,
        ].join('[\\s\\S]*'),
      ),
    );
  await pagina.emulateMedia({media: 'screen'});
  // Closing the dialog empties the sale, the client too.
  await pagina.keyboard.press('Escape');
  await dialogo.raiz.waitFor({state: 'detached'});
  expect(await pdv.lerCarrinho()).toEqual([['Leia o código de barras ou busque o item acima.']]);
  expect(await pdv.botao('Trocar').count()).toBe(0);

  // "Limpar" empties a sale begun.
  await pdv.lerCodigo(CABO.codigo);
  await pdv.linha('Cabo USB-C').waitFor();
  await pdv.botao('Limpar').click();
  expect(await pdv.lerCarrinho()).toEqual([['Leia o código de barras ou busque o item acima.']]);
  expect(await pdv.botao('Limpar').count()).toBe(0);

  // A sale still on its way when the clerk clears its cart: its late failure stays off the cart
  // that took its place.
  let soltar = () => undefined as void;
  const solto = new Promise<void>((r) => (soltar = r));
  await pagina.route(`${ponte.url}/ponte/chamar`, async (rota) => {
    if (rota.request().postDataJSON()?.cmd !== 'venda_finalizar') return rota.continue();
    await solto;
    return rota.fulfill({
      json: {
        erro:
          'SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 30 s; ele pode ' +
          'ter registrado o pedido, e repetir a mesma ação nesta tela é seguro).',
      },
    });
  });
  await pdv.lerCodigo(CABO.codigo);
  await pdv.linha('Cabo USB-C').waitFor();
  await pdv.lancar('Dinheiro', '29,90');
  await pdv.botao('Finalizar venda').click();
  await pdv.botao('Limpar').click();
  await pdv.lerCodigo(CABO.codigo);
  await pdv.linha('Cabo USB-C').waitFor();
  const respondida = pagina.waitForResponse(
    (r) => r.request().postDataJSON()?.cmd === 'venda_finalizar',
  );
  soltar();
  await respondida;
  // The failure's notice stands until the server answers again; the sale's end comes after it.
  await pagina.route(`${ponte.url}/ponte/rede_info_servidor`, (r) =>
    r.fulfill({json: {ok: INFO_SERVIDOR}}),
  );
  await pagina
    .getByText('Servidor indisponível', {exact: true})
    .waitFor({state: 'detached', timeout: 20_000});
  await pagina.waitForTimeout(300);
  expect(await pdv.erro.count()).toBe(0);
  expect(await pdv.lerCarrinho()).toEqual([['Cabo USB-C', '1', '29,90', '0,00', r$('29,90')]]);
  await pagina.unroute(`${ponte.url}/ponte/chamar`);
  await pagina.unroute(`${ponte.url}/ponte/rede_info_servidor`);
});

test('a sale cancelled from the sales tab: the reason asked by the core, the stock back', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const cabo = await cadastrar(ponte, CABO);
  await ponte.chamar('venda_finalizar', {
    v: {
      cliente_id: null,
      desconto: 0,
      itens: [{catalogo_id: cabo, descricao: 'Cabo USB-C', qtd: 2, valor_unit: 2990, desconto: 0}],
      pagamentos: [{forma_pagamento_id: 2, valor: 5980, a_prazo: false, vencimento: null}],
    },
  });
  expect(await disponivel(ponte, cabo)).toBe(3);
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  await pdv.aba('Vendas');
  await pagina.getByText(`Total vendido: ${r$('59,80')}`).waitFor();
  await pdv.vendas.getByRole('row').filter({hasText: 'PIX'}).click();

  const detalhe = pdv.venda('Venda nº 1');
  await detalhe.raiz.locator('.previa-papel').getByText('2x Cabo USB-C').waitFor();
  expect(await botoesRodape(detalhe)).toEqual(['Cancelar venda', 'Imprimir cupom', 'Fechar']);
  await fotografar(pagina, 'pdv-venda');
  await detalhe.botao('Cancelar venda').click();
  const confirmar = pdv.dialogo('Cancelar venda');
  await confirmar
    .texto('Os itens voltam ao estoque e os pagamentos saem do caixa. Isto não pode ser desfeito.')
    .waitFor();
  await expect
    .poll(() => confirmar.campo('Motivo *').evaluate((e) => e === document.activeElement))
    .toBe(true);
  await confirmar.botaoRodape('Cancelar venda').click();
  await expect.poll(() => confirmar.erro.textContent()).toBe('Informe o motivo do cancelamento.');
  await fotografar(pagina, 'pdv-cancelar-recusado');
  // Enter in the reason confirms.
  await confirmar.campo('Motivo *').fill('Cliente desistiu');
  await confirmar.campo('Motivo *').press('Enter');
  await confirmar.raiz.waitFor({state: 'detached'});

  await expect
    .poll(() => detalhe.raiz.locator('.erro').innerText())
    .toMatch(/^Cancelada em \d\d\/\d\d\/\d{4} \d\d:\d\d: Cliente desistiu$/);
  await detalhe.raiz.locator('.previa-papel').getByText('Venda CANCELADA').waitFor();
  expect(await botoesRodape(detalhe)).toEqual(['Imprimir cupom', 'Fechar']);
  expect(await disponivel(ponte, cabo)).toBe(5);
  await fotografar(pagina, 'pdv-venda-cancelada');
  await detalhe.botaoRodape('Fechar').click();

  const linha = pdv.vendas.locator('tbody tr');
  await expect.poll(() => linha.innerText()).toMatch(/^1 Cancelada\s/);
  expect(await linha.evaluate((l) => getComputedStyle(l).opacity)).toBe('0.5');
  // A canceled sale's receipts are gone: no method left to show.
  expect(await linha.locator('td').nth(3).innerText()).toBe('—');
  await pagina.getByText(`Total vendido: ${r$('0,00')}`).waitFor();
  await fotografar(pagina, 'pdv-vendas');

  // An emptied end date lists nothing.
  await pagina.getByLabel('Fim').fill('');
  await pagina.getByText('Nenhuma venda no período.').waitFor();
});

test('of several results Enter says how many it found, leaves them to choose, and takes the one the arrows chose', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await cadastrar(ponte, CABO);
  await cadastrar(ponte, {nome: 'Cabo Lightning', preco: 3490, estoque: 2});
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  const opcoes = pdv.sugestoes.getByRole('option');

  await pdv.busca.fill('cabo');
  await expect.poll(() => opcoes.count()).toBe(2);
  const segundo = (await opcoes.allInnerTexts())[1].split('\n')[0];
  await pdv.busca.press('Enter');
  await expect
    .poll(() => pdv.erro.textContent())
    .toBe('2 itens encontrados com "cabo". Escolha na lista.');
  // Nothing taken, and the list stays open to choose from.
  expect(await opcoes.count()).toBe(2);
  expect(await pdv.lerCarrinho()).toEqual([['Leia o código de barras ou busque o item acima.']]);
  expect(await pdv.busca.inputValue()).toBe('cabo');
  await fotografar(pagina, 'pdv-varios-enter');

  // A text that finds nothing closes the list, so the error is in view, not under it.
  await pdv.busca.fill('cabos');
  await pdv.busca.press('Enter');
  await expect.poll(() => pdv.erro.textContent()).toBe('Nada encontrado com o código "cabos".');
  expect(await pdv.sugestoes.count()).toBe(0);
  const caixa = (await pdv.erro.boundingBox())!;
  const topo = await pagina.evaluate(
    ({x, y}) => document.elementFromPoint(x, y)?.closest('.erro') !== null,
    {x: caixa.x + caixa.width / 2, y: caixa.y + caixa.height / 2},
  );
  expect(topo).toBe(true);

  // Down goes through the list to the second entry.
  await pdv.busca.fill('cabo');
  await expect.poll(() => opcoes.count()).toBe(2);
  await pdv.busca.press('ArrowDown');
  await pdv.busca.press('ArrowDown');
  const escolhida = pdv.sugestoes.getByRole('option', {selected: true});
  expect(await escolhida.innerText()).toMatch(new RegExp(`^${segundo}`));
  await pdv.busca.press('Enter');
  await pdv.linha(segundo).waitFor();
  expect(await pdv.erro.count()).toBe(0);
  expect(await pdv.busca.inputValue()).toBe('');
  expect((await pdv.lerCarrinho()).map((l) => l[0])).toEqual([segundo]);

  // A quantity takes no more digits than the largest one the core accepts.
  const qtd = pagina.getByRole('table', {name: 'Itens da venda'}).locator('tbody input').first();
  await qtd.fill('9'.repeat(30));
  expect(await qtd.inputValue()).toBe('9'.repeat(10));
});

test('the counter finds the words in any order, takes the name that starts with them, and after a message the next scan replaces the text', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await cadastrar(ponte, {
    nome: 'Limpeza interna e troca de pasta térmica',
    preco: 12000,
    tipo: 'servico',
  });
  await cadastrar(ponte, {nome: 'Pasta térmica Arctic MX-4 4 g', preco: 3500, estoque: 3});
  await cadastrar(ponte, {nome: 'SSD 480 GB', preco: 25000, estoque: 2});
  await cadastrar(ponte, {nome: 'SSD 240 GB', preco: 18000, estoque: 2});
  await cadastrar(ponte, {nome: 'Memória DDR4 8 GB', preco: 16000, estoque: 2});
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  const opcoes = pdv.sugestoes.getByRole('option');
  const nomes = async () => (await opcoes.allInnerTexts()).map((t) => t.split('\n')[0]);

  // The product whose name starts with the words before the service that has them in the middle,
  // and Enter takes it.
  await pdv.busca.fill('pasta termica');
  await expect
    .poll(nomes)
    .toEqual(['Pasta térmica Arctic MX-4 4 g', 'Limpeza interna e troca de pasta térmica']);
  await fotografar(pagina, 'pdv-busca-palavras');
  await pdv.busca.press('Enter');
  await pdv.linha('Pasta térmica Arctic MX-4 4 g').waitFor();
  expect(await pdv.busca.inputValue()).toBe('');

  // Words in any order, in any case.
  for (const texto of ['termica limpeza', 'LIMPEZA TÉRMICA']) {
    await pdv.busca.fill(texto);
    await expect
      .poll(nomes, {message: texto})
      .toEqual(['Limpeza interna e troca de pasta térmica']);
  }

  // Two that start alike: the message, and the text selected, so the next typing replaces it.
  await pdv.busca.fill('');
  await pdv.lerCodigo('ssd');
  await expect
    .poll(() => pdv.erro.textContent())
    .toBe('2 itens encontrados com "ssd". Escolha na lista.');
  await expect
    .poll(() =>
      pdv.busca.evaluate(
        (e: HTMLInputElement) =>
          e === document.activeElement &&
          e.selectionStart === 0 &&
          e.selectionEnd === e.value.length,
      ),
    )
    .toBe(true);
  await pagina.keyboard.type('memoria ddr4', {delay: 2});
  expect(await pdv.busca.inputValue()).toBe('memoria ddr4');
  await pagina.keyboard.press('Enter');
  await pdv.linha('Memória DDR4 8 GB').waitFor();
  expect((await pdv.lerCarrinho()).map((l) => l[0])).toEqual([
    'Pasta térmica Arctic MX-4 4 g',
    'Memória DDR4 8 GB',
  ]);

  // A code that names nothing: the same, the next scan replaces it.
  await pdv.lerCodigo('7890000');
  await expect.poll(() => pdv.erro.textContent()).toBe('Nada encontrado com o código "7890000".');
  await pagina.keyboard.type('SSD 240 GB', {delay: 2});
  expect(await pdv.busca.inputValue()).toBe('SSD 240 GB');
  await pagina.keyboard.press('Enter');
  await pdv.linha('SSD 240 GB').waitFor();
});

test('a sale drawn is seen once the clerk acts after it or it stood five seconds in a visible window: no input, not said; hidden, the time waits; a click, said', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  const chaves: string[] = [];
  const mostradas: {quando: number; bases: string[]}[] = [];
  pagina.on('request', (r) => {
    if (r.url().endsWith('/ponte/chamar') && r.postDataJSON()?.cmd === 'venda_finalizar') {
      chaves.push(r.postDataJSON().chave.replace(/-1$/, ''));
    }
    if (r.url().endsWith('/ponte/rede_mostradas')) {
      mostradas.push({quando: Date.now(), bases: r.postDataJSON().mostradas});
    }
  });
  // The window shown or hidden as the system tells the page (minimised, covered).
  const visivel = (v: boolean) =>
    pagina.evaluate((v) => {
      Object.defineProperty(document, 'visibilityState', {
        configurable: true,
        get: () => (v ? 'visible' : 'hidden'),
      });
      document.dispatchEvent(new Event('visibilitychange'));
    }, v);

  await pdv.adicionarAvulso('Capa de silicone', '79,90');
  await pdv.lancar('Dinheiro', '79,90');
  await pdv.botao('Finalizar venda').click();
  const primeira = pdv.venda('Venda nº 1 concluída');
  await primeira.raiz.waitFor();
  // On screen, the clerk away: hidden at once, a whole reading time passes with nothing said.
  await visivel(false);
  await pagina.waitForTimeout(6_000);
  expect(mostradas).toEqual([]);
  // Shown again: the reading time runs from where it stopped, then the sale is seen.
  await visivel(true);
  const mostrada = Date.now();
  await expect.poll(() => mostradas.map((m) => m.bases), {timeout: 10_000}).toEqual([[chaves[0]]]);
  expect(mostradas[0].quando - mostrada).toBeGreaterThan(3_500);

  // The next sale: drawn, no input, not said; a click on the dialog after its drawing, said.
  await primeira.botao('Nova venda').click();
  await pdv.adicionarAvulso('Película de vidro', '15,00');
  await pdv.lancar('Dinheiro', '15,00');
  await pdv.botao('Finalizar venda').click();
  const segunda = pdv.venda('Venda nº 2 concluída');
  await segunda.raiz.waitFor();
  await pagina.waitForTimeout(1_000);
  expect(mostradas).toHaveLength(1);
  await segunda.raiz.locator('p').first().click();
  await expect.poll(() => mostradas.map((m) => m.bases)).toEqual([[chaves[0]], [chaves[1]]]);
});

test('a sale whose number the page never said it showed, the page loaded again: told after the next login until its dialog is drawn, then never again', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  await pdv.adicionarAvulso('Capa de silicone', '79,90');
  await pdv.lancar('Dinheiro', '79,90');
  // The page is gone before its word that the number is on screen reaches the program (its
  // process restarted).
  const mostradas = `${ponte.url}/ponte/rede_mostradas`;
  await pagina.route(mostradas, (r) => r.fulfill({json: {ok: null}}));
  await pdv.botao('Finalizar venda').click();
  await pdv.venda('Venda nº 1 concluída').raiz.waitFor();
  await pagina.unroute(mostradas);

  // Loaded again, the program running on: the sale is told after the login, as after a restart;
  // and so again when this page too is gone before its word that the dialog is drawn.
  const perguntas: unknown[] = [];
  pagina.on('request', (r) => {
    if (r.url().endsWith('/ponte/rede_pendentes')) perguntas.push(r.postDataJSON());
  });
  const contada = /A venda de R\$\s79,90 enviada às \d\d:\d\d foi registrada \(Venda nº 1\)\./;
  const ditas: string[][] = [];
  await pagina.route(mostradas, (r) => {
    ditas.push(r.request().postDataJSON().mostradas);
    return r.fulfill({json: {ok: null}});
  });
  const contou = pagina.waitForResponse((r) => r.url().endsWith('/ponte/rede_pendentes'));
  const antes = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  await antes.dialogo('Pedidos sem resposta').raiz.waitFor();
  expect(await antes.dialogo('Pedidos sem resposta').raiz.textContent()).toMatch(contada);
  const [{chave}] = (await (await contou).json()).ok;
  await pagina.keyboard.press('Shift');
  await expect.poll(() => ditas.some((m) => m.includes(chave))).toBe(true);
  await pagina.unroute(mostradas);
  perguntas.length = 0;
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  const pedidos = principal.dialogo('Pedidos sem resposta');
  await pedidos.raiz.waitFor();
  await pedidos
    .texto(
      'Estes pedidos ficaram sem resposta na tela quando o programa foi fechado ou a tela recarregada:',
    )
    .waitFor();
  expect(await pedidos.raiz.textContent()).toMatch(contada);
  expect(perguntas).toEqual([expect.objectContaining({pagina_nova: true})]);
  await fotografar(pagina, 'pdv-venda-contada-apos-recarregar');
  await pedidos.botao('OK').click();
  await pedidos.raiz.waitFor({state: 'detached'});

  // Drawn, and the page said so: the next load has nothing to tell, and one sale was recorded.
  const pergunta = pagina.waitForResponse((r) => r.url().endsWith('/ponte/rede_pendentes'));
  await (await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')).entrar('admin', 'admin123');
  expect(await (await pergunta).json()).toEqual({ok: []});
  expect(await pedidos.raiz.count()).toBe(0);
  expect(await ponte.chamar('vendas_listar', {inicio: '', fim: '2999-12-31'})).toHaveLength(1);
});
