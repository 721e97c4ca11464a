// Every screen and the main dialogs at the window's smallest size and at the size it opens with,
// over a shop of long names: nothing scrolls sideways, the footers stay in the window, numbers
// stay whole, names are cut only where their table has no room left, and an open dialog has the
// keyboard. Each view leaves its screenshot in build/telas (janela-<view>-<size>.png).
import type {Locator, Page} from 'playwright-core';

import {expect, fotografar, test} from './apoio/ambiente';
import {FORMA, entregarOs, imprimirPdf, pagarOs, servicoNaOs} from './apoio/dadosFinanceiro';
import {LOJA, semearLojaCheia} from './apoio/lojaCheia';
import {
  ESCALADO,
  TAMANHOS,
  type TextoCortado,
  esperarCalma,
  falhasDeFoco,
  falhasDeLeiaute,
  falhasDeNomes,
  faltasAoCrescer,
  faltasDeInteiros,
  lerCortes,
  vigiarPedidos,
} from './apoio/medidas';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {produto} from './modelos/ModeloEstoque';
import type {ModeloPrincipal} from './modelos/ModeloPrincipal';

const TEMPO = 240_000;

/** The columns of the orders list; a window under 1100 px wide leaves out the defect and the
 * technicians. */
const COLUNAS_OS = [
  'Nº',
  'Cliente',
  'Aparelho',
  'Defeito',
  'Status',
  'Técnico',
  'Previsão',
  'Total',
];

/** The name of a view in a file name: lower case, no accents, words joined by "-". */
const arquivo = (t: string) =>
  t
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-|-$/g, '');

/** Looks at the page as drawn now: its screenshot, and what breaks the layout rules. */
class Olhar {
  readonly falhas: string[] = [];

  constructor(
    readonly pagina: Page,
    readonly tamanho: string,
  ) {}

  async conferir(vista: string): Promise<void> {
    await esperarCalma(this.pagina);
    await fotografar(this.pagina, `janela-${arquivo(vista)}-${this.tamanho}`);
    for (const f of await falhasDeLeiaute(this.pagina)) this.falhas.push(`${vista}: ${f}`);
    for (const f of await falhasDeFoco(this.pagina)) this.falhas.push(`${vista}: ${f}`);
    for (const f of await falhasDeNomes(this.pagina, Object.values(LOJA.nomesReais))) {
      this.falhas.push(`${vista}: ${f}`);
    }
  }
}

/** A window's page size, drawn with `escala` screen pixels for each of its own. */
interface Tamanho {
  width: number;
  height: number;
  escala?: number;
}

const nomeTamanho = (t: Tamanho) => `${t.width}x${t.height}${t.escala ? `-${t.escala}` : ''}`;

async function abrir(pagina: Page, url: string, tamanho: Tamanho) {
  await pagina.setViewportSize({width: tamanho.width, height: tamanho.height});
  if (tamanho.escala) {
    const sessao = await pagina.context().newCDPSession(pagina);
    await sessao.send('Emulation.setDeviceMetricsOverride', {
      width: tamanho.width,
      height: tamanho.height,
      deviceScaleFactor: tamanho.escala,
      mobile: false,
    });
  }
  vigiarPedidos(pagina);
  const principal = await (
    await ModeloEntrada.abrir(pagina, url, 'Entrar')
  ).entrar('admin', 'admin123');
  return {principal, olhar: new Olhar(pagina, nomeTamanho(tamanho))};
}

/** Chooses in a select of names its longest option, which it must then show whole. */
async function escolherMaisLongo(select: Locator): Promise<void> {
  // Its names come with the page's answer, after the option that stands for none.
  await select.locator('option').nth(1).waitFor({state: 'attached'});
  const textos = await select.locator('option').allTextContents();
  await select.selectOption({label: textos.reduce((a, b) => (b.length > a.length ? b : a))});
}

async function fecharDialogo(pagina: Page): Promise<void> {
  await pagina.keyboard.press('Escape');
  await pagina.getByRole('dialog').waitFor({state: 'detached'});
}

/** Opens the order of the twelve lines from the orders list. */
/** The check-list of a notebook as the shop's types start with it. */
const CHECKLIST_NOTEBOOK = [
  'Liga',
  'Tela',
  'Teclado',
  'Touchpad',
  'Carrega / bateria',
  'Dobradiças',
  'Portas USB',
  'Wi-Fi',
  'Acompanha carregador',
];

async function abrirOsCheia(principal: ModeloPrincipal, numero: string): Promise<void> {
  await principal.ir('Ordens de serviço');
  await principal.pagina.getByRole('tab', {name: 'Lista'}).click();
  await principal.pagina
    .getByRole('table', {name: 'Ordens de serviço'})
    .locator('tbody tr')
    .filter({hasText: numero})
    .click();
  await principal.titulo(`OS nº ${numero}`).waitFor();
}

for (const tamanho of [...TAMANHOS, ESCALADO] as Tamanho[]) {
  const medida = `${tamanho.width} × ${tamanho.height}${tamanho.escala ? ` at ${tamanho.escala}` : ''}`;

  test(
    `at ${medida} every screen of the sidebar and each of its tabs fits the window`,
    async ({ponte, pagina}) => {
      await semearLojaCheia(ponte);
      const {principal, olhar} = await abrir(pagina, ponte.url, tamanho);
      const entradas = (await principal.lerMenu()).filter((n) => !n.startsWith('#'));
      for (const entrada of entradas) {
        await principal.ir(entrada);
        await pagina.locator('.conteudo h1').first().waitFor();
        await olhar.conferir(entrada);
        // The screen's own tabs, each one once (the first is the one already seen).
        const abas = pagina.locator('.conteudo [role=tablist]').first().getByRole('tab');
        const nomes = await abas.allTextContents();
        for (const [i, aba] of nomes.entries()) {
          if (i === 0) continue;
          await abas.nth(i).click();
          await olhar.conferir(`${entrada} ${aba}`);
        }
        if (nomes.length) await abas.first().click();
      }
      expect(olhar.falhas).toEqual([]);
    },
    TEMPO,
  );

  test(
    `at ${medida} the order detail with each tab and its dialogs fit the window`,
    async ({ponte, pagina}) => {
      const loja = await semearLojaCheia(ponte);
      const {principal, olhar} = await abrir(pagina, ponte.url, tamanho);

      // The list shows every column of an order where the window is wide enough for them.
      await principal.ir('Ordens de serviço');
      const lista = pagina.getByRole('table', {name: 'Ordens de serviço'});
      await lista.locator('tbody tr').first().waitFor();
      const colunas = await lista
        .locator('th')
        .evaluateAll((ths) =>
          ths.filter((t) => t.getClientRects().length).map((t) => t.textContent),
        );
      expect(colunas).toEqual(
        COLUNAS_OS.filter((c) => tamanho.width >= 1100 || (c !== 'Defeito' && c !== 'Técnico')),
      );

      // The technicians' filter shows the longest name chosen in it whole.
      const filtroTecnico = pagina.getByRole('combobox', {name: 'Técnico'});
      await escolherMaisLongo(filtroTecnico);
      await olhar.conferir('OS filtro tecnico');
      await filtroTecnico.selectOption('');

      // A new order up to its last step: the footer's "Abrir OS" is in view without scrolling.
      await principal.botao('+ Nova OS').click();
      const nova = principal.dialogo('Nova ordem de serviço');
      await nova.raiz.getByPlaceholder('Digite nome, telefone ou CPF do cliente').fill('Aparecida');
      await nova.raiz
        .getByRole('listbox', {name: 'Clientes encontrados'})
        .getByRole('option', {name: new RegExp(LOJA.cliente)})
        .click();
      await nova.raiz.getByRole('radio').first().check();
      await nova.campo('Defeito relatado pelo cliente *').waitFor();
      await escolherMaisLongo(nova.raiz.getByRole('combobox', {name: 'Técnico', exact: true}));
      await olhar.conferir('Nova OS');
      await expect(nova.botaoRodape('Abrir OS').isVisible()).resolves.toBe(true);
      await fecharDialogo(pagina);

      // A notebook's check-list: each answer's name stands whole beside its buttons, never
      // under them.
      const {id: _, ...dados} = await ponte.chamar('os_obter', {id: loja.os});
      await ponte.chamar('os_atualizar', {
        id: loja.os,
        d: {
          ...dados,
          checklist_entrada: CHECKLIST_NOTEBOOK.map((item) => ({item, resp: 'sim'})),
        },
      });
      await abrirOsCheia(principal, loja.numero);
      for (const aba of ['Entrada', 'Orçamento', 'Execução', 'Fotos', 'Pagamento', 'Histórico']) {
        await pagina.getByRole('tab', {name: new RegExp(`^${aba}`)}).click();
        await olhar.conferir(`OS ${aba}`);
        const adicionar = pagina.getByRole('combobox', {name: 'Adicionar técnico'});
        if (aba === 'Execução' && (await adicionar.count())) {
          await escolherMaisLongo(adicionar);
          await olhar.conferir('OS adicionar tecnico');
        }
        if (aba !== 'Entrada') continue;
        const nomes = pagina.locator('.checklist-texto');
        await expect.poll(() => nomes.count()).toBe(CHECKLIST_NOTEBOOK.length);
        const saem = await nomes.evaluateAll((ns) =>
          ns.filter((n) => n.scrollWidth > n.clientWidth + 1).map((n) => n.textContent),
        );
        expect(saem).toEqual([]);
      }

      await pagina.getByRole('tab', {name: /^Orçamento/}).click();
      await principal.botao('+ Serviço avulso').click();
      await pagina.getByRole('dialog').waitFor();
      await olhar.conferir('OS item');
      await fecharDialogo(pagina);

      await principal.botao('Imprimir').click();
      await pagina.getByRole('dialog', {name: `Imprimir · OS nº ${loja.numero}`}).waitFor();
      await olhar.conferir('OS impressao');
      await fecharDialogo(pagina);

      await principal.botao('WhatsApp').click();
      await pagina.getByRole('dialog').waitFor();
      await olhar.conferir('OS whatsapp');
      await fecharDialogo(pagina);

      expect(olhar.falhas).toEqual([]);
    },
    TEMPO,
  );

  test(
    `at ${medida} the counter sale, payment, account, item and purchase dialogs fit the window`,
    async ({ponte, pagina}) => {
      await semearLojaCheia(ponte);
      const {principal, olhar} = await abrir(pagina, ponte.url, tamanho);

      // A sale with the long product in its cart and the client chosen.
      await principal.ir('Venda balcão');
      await pagina.getByPlaceholder('Código de barras ou nome do produto/serviço').fill('Película');
      await pagina
        .getByRole('listbox', {name: 'Itens encontrados'})
        .getByRole('option')
        .filter({hasText: LOJA.produto})
        .click();
      // A second line: the money fields of every line keep their digits whole.
      await pagina.getByPlaceholder('Código de barras ou nome do produto/serviço').fill('Capa');
      await pagina
        .getByRole('listbox', {name: 'Itens encontrados'})
        .getByRole('option')
        .filter({hasText: 'Capa anti-impacto transparente'})
        .click();
      await pagina
        .getByRole('table', {name: 'Itens da venda'})
        .locator('tbody tr')
        .nth(1)
        .waitFor();
      await pagina.getByPlaceholder('Digite nome, telefone ou CPF do cliente').fill('Aparecida');
      await pagina
        .getByRole('listbox', {name: 'Clientes encontrados'})
        .getByRole('option', {name: new RegExp(LOJA.cliente)})
        .click();
      await olhar.conferir('Nova venda');
      await pagina.getByRole('tab', {name: 'Vendas'}).click();
      await pagina.getByRole('table', {name: 'Vendas'}).locator('tbody tr').first().click();
      await pagina.getByRole('dialog').waitFor();
      await olhar.conferir('Venda');
      await fecharDialogo(pagina);

      await principal.ir('Financeiro');
      await pagina.getByRole('tab', {name: 'A receber'}).click();
      await principal.botao('Receber').first().click();
      await pagina.getByRole('dialog').waitFor();
      await olhar.conferir('Receber');
      await fecharDialogo(pagina);
      await pagina.getByRole('tab', {name: 'Contas a pagar'}).click();
      await principal.botao('+ Nova conta').click();
      const conta = principal.dialogo('Nova conta a pagar').raiz;
      await conta.waitFor();
      await escolherMaisLongo(conta.getByRole('combobox', {name: 'Fornecedor', exact: true}));
      await olhar.conferir('Nova conta');
      await fecharDialogo(pagina);

      // The catalogue's item: the initial stock's digits are whole while it has the focus, and a
      // click at the field's right end (where a spinner would stand) does not change the number.
      await principal.ir('Catálogo');
      await principal.botao('+ Novo produto').click();
      const item = pagina.getByRole('dialog');
      const estoque = item.getByLabel('Estoque inicial', {exact: true});
      await estoque.fill('1234567');
      const caixa = (await estoque.boundingBox())!;
      await pagina.mouse.click(caixa.x + caixa.width - 18, caixa.y + caixa.height / 2 - 4);
      await olhar.conferir('Catalogo item');
      expect(await estoque.inputValue()).toBe('1234567');
      expect(await estoque.evaluate((e) => e.scrollWidth <= e.clientWidth)).toBe(true);
      await fecharDialogo(pagina);

      await principal.ir('Compras');
      await pagina
        .getByRole('table', {name: 'Pedidos de compra'})
        .locator('tbody tr')
        .first()
        .click();
      await pagina.getByRole('dialog').waitFor();
      await olhar.conferir('Pedido de compra');
      await fecharDialogo(pagina);

      await principal.ir('Clientes');
      await pagina.getByRole('table').locator('tbody tr').filter({hasText: LOJA.cliente}).click();
      await pagina.getByRole('dialog', {name: LOJA.cliente}).waitFor();
      await olhar.conferir('Cliente');
      await fecharDialogo(pagina);

      expect(olhar.falhas).toEqual([]);
    },
    TEMPO,
  );
}

/** The texts that show fewer than `n` characters (all of a shorter one), as "text: shown". */
const curtos = (cortes: TextoCortado[], n: number) =>
  cortes
    .filter((c) => c.visiveis < Math.min(n, c.texto.length))
    .map((c) => `${c.texto}: ${c.visiveis}`);

/** The texts that are cut. */
const cortados = (cortes: TextoCortado[]) => cortes.filter((c) => !c.inteiro).map((c) => c.texto);

for (const tamanho of TAMANHOS) {
  const medida = `${tamanho.width} × ${tamanho.height}`;
  const aberta = tamanho.width >= 1240;

  test(
    `at ${medida} names and codes take the room before the numbers do`,
    async ({ponte, pagina}) => {
      await semearLojaCheia(ponte);
      const {principal, olhar} = await abrir(pagina, ponte.url, tamanho);

      // The stock: about twenty characters of every product's name, and its whole barcode.
      await principal.ir('Estoque');
      const saldos = pagina.getByRole('table', {name: 'Saldos'});
      await saldos.locator('tbody tr').first().waitFor();
      await olhar.conferir('Estoque saldos');
      const nomes = await lerCortes(saldos.locator('tbody td:first-child .corte'));
      expect(nomes).toHaveLength(6);
      expect(curtos(nomes, 20)).toEqual([]);
      // The codes are never cut: each sets the least width of the column.
      const codigos = saldos.locator('tbody td:first-child .mono');
      expect(await codigos.count()).toBe(6);
      expect(
        await codigos.evaluateAll((cs) => cs.filter((c) => c.scrollWidth > c.clientWidth).length),
      ).toBe(0);

      // The orders with a delivered one listed: its "entregue" does not take the names' room. At
      // the window's opening size a usual client and device are whole beside the long ones.
      await principal.ir('Ordens de serviço');
      await pagina.getByLabel('Só em andamento').uncheck();
      const lista = pagina.getByRole('table', {name: 'Ordens de serviço'});
      await lista.getByText(/^entregue \d/).waitFor();
      await olhar.conferir('OS com entregue');
      const clientes = await lerCortes(lista.locator('td.os-cliente .corte'));
      const aparelhos = await lerCortes(lista.locator('td.os-aparelho .corte'));
      expect(clientes).toHaveLength(6);
      expect(curtos(clientes, aberta ? 24 : 20)).toEqual([]);
      expect(curtos(aparelhos, aberta ? 20 : 16)).toEqual([]);
      if (aberta) {
        expect(cortados(clientes)).not.toContain(LOJA.clienteComum);
        expect(cortados(aparelhos)).not.toContain(LOJA.aparelhoComum);
        expect(clientes.map((c) => c.texto)).toContain(LOJA.clienteComum);
        expect(aparelhos.map((c) => c.texto)).toContain(LOJA.aparelhoComum);
      }

      expect(olhar.falhas).toEqual([]);
    },
    TEMPO,
  );
}

for (const tamanho of TAMANHOS) {
  const medida = `${tamanho.width} × ${tamanho.height}`;

  test(
    `at ${medida} every list shows a real shop's names whole beside its whole numbers`,
    async ({ponte, pagina}) => {
      await semearLojaCheia(ponte);
      const {principal, olhar} = await abrir(pagina, ponte.url, tamanho);
      const {cliente, aparelho, produto} = LOJA.nomesReais;
      const faltam: string[] = [];
      /** Each name is in the table, and every `Corte` that holds it shows it whole. */
      const conferir = async (
        vista: string,
        tabela: string,
        nomes: string[],
        dentro: Page | Locator = pagina,
      ) => {
        const t = dentro.getByRole('table', {name: tabela, exact: true});
        await t.locator('tbody tr').first().waitFor();
        await olhar.conferir(vista);
        const cortes = await lerCortes(t.locator('tbody .corte'));
        for (const nome of nomes) {
          const deste = cortes.filter((c) => c.texto === nome);
          if (!deste.length) faltam.push(`${vista}: "${nome}" não está em ${tabela}`);
          for (const c of deste.filter((c) => !c.inteiro)) {
            faltam.push(`${vista}: "${nome}" mostra ${c.visiveis} letras em ${tabela}`);
          }
        }
      };

      await principal.ir('Clientes');
      await conferir('Nomes clientes', 'Clientes', [cliente]);
      await pagina.getByRole('table').locator('tbody tr').filter({hasText: cliente}).click();
      const detalhe = pagina.getByRole('dialog', {name: cliente});
      await conferir('Nomes cliente aparelhos', 'Equipamentos', [aparelho], detalhe);
      await conferir('Nomes cliente OS', 'Ordens de serviço', [cliente, aparelho], detalhe);
      await fecharDialogo(pagina);
      await principal.ir('Equipamentos');
      await conferir('Nomes equipamentos', 'Equipamentos', [aparelho, cliente]);
      await principal.ir('Ordens de serviço');
      await pagina.getByRole('tab', {name: 'Lista'}).click();
      await conferir('Nomes OS', 'Ordens de serviço', [cliente, aparelho]);
      await pagina
        .getByRole('table', {name: 'Ordens de serviço'})
        .locator('tbody tr')
        .filter({hasText: cliente})
        .click();
      await pagina.getByRole('tab', {name: /^Orçamento/}).click();
      await conferir('Nomes OS itens', 'Itens', [produto]);
      await principal.ir('Catálogo');
      await conferir('Nomes catalogo', 'Catálogo', [produto]);
      await principal.ir('Estoque');
      await conferir('Nomes estoque', 'Saldos', [produto]);
      await pagina.getByRole('tab', {name: 'Movimentos'}).click();
      await conferir('Nomes movimentos', 'Movimentos', [produto]);
      await principal.ir('Venda balcão');
      await pagina.getByRole('tab', {name: 'Vendas'}).click();
      await conferir('Nomes vendas', 'Vendas', [cliente]);
      await principal.ir('Relatórios');
      await pagina.getByRole('tab', {name: 'Mais vendidos'}).click();
      await conferir('Nomes mais vendidos', 'Mais vendidos', [produto]);
      await pagina.getByRole('tab', {name: 'Valor do estoque'}).click();
      await conferir('Nomes valor do estoque', 'Valor do estoque', [produto]);

      expect(faltam).toEqual([]);
      expect(olhar.falhas).toEqual([]);
    },
    TEMPO,
  );
}

test(
  'the counter cart does not cut at 1240 × 800 a name it shows whole at 1000 × 660, nor a price of R$ 10.000,00 at either',
  async ({ponte, pagina}) => {
    await semearLojaCheia(ponte);
    await ponte.chamar('catalogo_salvar', {
      x: {
        id: null,
        tipo: 'produto',
        nome: 'Notebook recondicionado',
        codigo_barras: '',
        categoria: '',
        unidade: 'UN',
        preco: 1000000,
        custo_medio: 0,
        estoque_minimo: 0,
        controla_estoque: false,
        comissionavel: false,
        ativo: true,
        estoque_inicial: 0,
      },
    });
    const [pequena, grande] = TAMANHOS;
    const {principal, olhar} = await abrir(pagina, ponte.url, pequena);
    await principal.ir('Venda balcão');
    const busca = pagina.getByPlaceholder('Código de barras ou nome do produto/serviço');
    for (const nome of [
      'Tela frontal com touch para Galaxy A52 original',
      'Bateria de alta capacidade 5000 mAh',
      'Conector de carga USB-C com flex',
      LOJA.produto,
      'Notebook recondicionado',
    ]) {
      await busca.fill(nome);
      await pagina
        .getByRole('listbox', {name: 'Itens encontrados'})
        .getByRole('option')
        .filter({hasText: nome})
        .click();
    }
    const carrinho = pagina.getByRole('table', {name: 'Itens da venda'});
    await carrinho.locator('tbody tr').nth(4).waitFor();
    const nomes = carrinho.locator('tbody td:first-child .corte');
    await olhar.conferir('Carrinho');
    const antes = await lerCortes(nomes);

    await pagina.setViewportSize(grande);
    const olharGrande = new Olhar(pagina, `${grande.width}x${grande.height}`);
    await olharGrande.conferir('Carrinho');
    const depois = await lerCortes(nomes);
    expect(depois.map((c) => c.texto)).toEqual(antes.map((c) => c.texto));
    for (const [i, c] of depois.entries()) {
      expect(c.visiveis, c.texto).toBeGreaterThanOrEqual(antes[i].visiveis);
    }
    // The 35 characters of the battery are whole at both sizes.
    expect(cortados(antes)).not.toContain('Bateria de alta capacidade 5000 mAh');
    expect(cortados(depois)).toEqual([]);
    expect([...olhar.falhas, ...olharGrande.falhas]).toEqual([]);
  },
  TEMPO,
);

/** The least page the window has on a 1280 × 720 laptop whose panel takes its share. */
const LAPTOP = {width: 1240, height: 665};
const EXTRAS = ['Fone bluetooth', 'Carregador veicular', 'Suporte de mesa', 'Cartão de memória'];

test(
  'on a laptop of 1280 × 720 "Finalizar venda" stands in the page without scrolling, whatever the cart and its payments hold',
  async ({ponte, pagina}) => {
    await semearLojaCheia(ponte);
    for (const nome of EXTRAS) {
      await ponte.chamar('catalogo_salvar', {
        x: produto(nome, {preco: 2500, controla_estoque: false}),
      });
    }
    const {principal, olhar} = await abrir(pagina, ponte.url, LAPTOP);
    await principal.ir('Venda balcão');
    const busca = pagina.getByPlaceholder('Código de barras ou nome do produto/serviço');
    const carrinho = pagina.getByRole('table', {name: 'Itens da venda'});
    const adicionar = async (nome: string) => {
      await busca.fill(nome);
      await pagina
        .getByRole('listbox', {name: 'Itens encontrados'})
        .getByRole('option')
        .filter({hasText: nome})
        .first()
        .click();
      await carrinho.getByRole('row').filter({hasText: nome}).first().waitFor();
    };
    for (const nome of [
      'Tela frontal com touch para Galaxy A52 original',
      'Bateria de alta capacidade 5000 mAh',
      'Conector de carga USB-C com flex',
      LOJA.produto,
    ]) {
      await adicionar(nome);
    }
    await pagina.getByPlaceholder('Digite nome, telefone ou CPF do cliente').fill('Aparecida');
    await pagina
      .getByRole('listbox', {name: 'Clientes encontrados'})
      .getByRole('option', {name: new RegExp(LOJA.cliente)})
      .click();
    const lancar = async (forma: string, valor?: string) => {
      await pagina.getByLabel(/^Forma/).selectOption({label: forma});
      if (valor) await pagina.getByLabel(/^Valor( recebido)?$/).fill(valor);
      await pagina.getByRole('button', {name: 'Lançar pagamento'}).click();
    };
    const finalizar = pagina.getByRole('button', {name: 'Finalizar venda'});
    /** The button whole inside the screen's area as it stands, with no scroll needed. */
    const fora = async (vista: string) => {
      await olhar.conferir(vista);
      const r = (await finalizar.boundingBox())!;
      const area = (await pagina.locator('main.conteudo').boundingBox())!;
      return r.y < area.y || r.y + r.height > Math.min(area.y + area.height, LAPTOP.height)
        ? [`${vista}: "Finalizar venda" de ${Math.floor(r.y)} a ${Math.ceil(r.y + r.height)} px`]
        : [];
    };
    await lancar('Cartão de crédito', '10,00');
    await olhar.conferir('Carrinho a pagar');
    // Cash with change: the change's line stands above the button too.
    await lancar('Dinheiro', '700,00');
    await expect.poll(() => finalizar.isEnabled()).toBe(true);
    const falhas = await fora('Carrinho pago');

    // Many more lines and payments: each list scrolls inside its own box.
    await pagina.getByRole('button', {name: 'Remover pagamento Dinheiro'}).click();
    for (const nome of ['Capa anti-impacto transparente', ...EXTRAS]) {
      await adicionar(nome);
    }
    for (let i = 0; i < 6; i++) await lancar('PIX', '1,00');
    await lancar('Dinheiro');
    await expect.poll(() => finalizar.isEnabled()).toBe(true);
    falhas.push(...(await fora('Carrinho cheio pago')));
    expect([...falhas, ...olhar.falhas]).toEqual([]);
  },
  TEMPO,
);

test(
  'the devices, commissions, catalogue and cash day give their names the room beside the numbers',
  async ({ponte, pagina}) => {
    const loja = await semearLojaCheia(ponte);
    // The real names' order delivered: the commissions have its client and technician.
    await pagarOs(ponte, loja.osNomesReais, 15900, FORMA.pix);
    await entregarOs(ponte, loja.osNomesReais);
    const [pequena, grande] = TAMANHOS;
    const {principal} = await abrir(pagina, ponte.url, pequena);
    const {cliente, aparelho} = LOJA.nomesReais;
    const faltam: string[] = [];
    const falhas: string[] = [];
    /** What each list shows of its names, at the small size and then at the large one. */
    const medir = async (
      vista: string,
      tabela: string,
      colunas: string[],
      inteiros: readonly string[],
      abrirLista: () => Promise<void>,
    ) => {
      const vistos: TextoCortado[][] = [];
      for (const tamanho of [pequena, grande]) {
        await pagina.setViewportSize(tamanho);
        if (!vistos.length) await abrirLista();
        const t = pagina.getByRole('table', {name: tabela, exact: true});
        await t.locator('tbody tr').first().waitFor();
        const olhar = new Olhar(pagina, `${tamanho.width}x${tamanho.height}`);
        await olhar.conferir(vista);
        falhas.push(...olhar.falhas);
        const seletor = colunas.map((c) => `tbody td:nth-child(${c}) .corte`).join(', ');
        const cortes = await lerCortes(t.locator(seletor));
        vistos.push(cortes);
        const medida = `${tamanho.width} × ${tamanho.height}`;
        faltam.push(...faltasDeInteiros(vista, medida, cortes, inteiros));
      }
      // The larger window never shows less of a name.
      faltam.push(...faltasAoCrescer(vista, vistos[0], vistos[1]));
      await pagina.setViewportSize(pequena);
    };

    // Every model whole beside its IMEI, and the usual clients.
    const modelos = [
      aparelho,
      LOJA.aparelhoComum,
      'Samsung Galaxy A52 5G 128 GB Preto',
      'Apple iPhone 13',
      'Lenovo Tab M10 Plus 3ª geração',
    ];
    await medir(
      'Ultimas equipamentos',
      'Equipamentos',
      ['2', '4'],
      [...modelos, cliente, LOJA.clienteComum],
      () => principal.ir('Equipamentos'),
    );
    await medir(
      'Ultimas comissoes',
      'Comissões',
      ['3', '4'],
      [cliente, LOJA.clienteComum, LOJA.tecnica],
      () => principal.ir('Comissões'),
    );
    await medir(
      'Ultimas catalogo',
      'Catálogo',
      ['2'],
      ['Peças e acessórios de reposição', 'Baterias'],
      () => principal.ir('Catálogo'),
    );
    // Services of 28 to 33 letters at R$ 1.000,00 or more, whole beside their values.
    const servicos: [string, number][] = [
      ['Reparo do circuito de carga USB-C', 104500],
      ['Recuperação de dados do SSD NVMe', 189000],
      ['Troca da câmera traseira 50 MP', 110000],
    ];
    for (const [descricao, valor] of servicos) await servicoNaOs(ponte, loja.os, descricao, valor);
    await medir(
      'Ultimas orcamento',
      'Itens',
      ['1'],
      servicos.map(([d]) => d),
      async () => {
        await principal.ir('Ordens de serviço');
        await pagina.getByLabel('Só em andamento').uncheck();
        await pagina
          .getByRole('table', {name: 'Ordens de serviço'})
          .locator('tbody tr')
          .filter({hasText: loja.numero})
          .click();
        await pagina.getByRole('tab', {name: /^Orçamento/}).click();
      },
    );
    await medir(
      'Ultimas caixa',
      'Movimentos do dia',
      ['2'],
      [`Venda nº 1 · ${cliente}`, `OS nº 000002 · ${LOJA.clienteComum}`],
      () => principal.ir('Financeiro'),
    );

    expect(faltam).toEqual([]);
    expect(falhas).toEqual([]);
  },
  TEMPO,
);

test('on paper the texts a table cuts on screen are printed whole', async ({ponte, pagina}) => {
  await semearLojaCheia(ponte);
  // Longer than two lines of its column.
  const nome =
    'Peça com um nome comprido demais para caber na coluna estreita da folha do relatório, ' +
    'nem mesmo em duas linhas da tela';
  await ponte.chamar('catalogo_salvar', {
    x: {
      id: null,
      tipo: 'produto',
      nome,
      codigo_barras: '',
      categoria: 'Peças e acessórios de reposição',
      unidade: 'UN',
      preco: 100,
      custo_medio: 50,
      estoque_minimo: 0,
      controla_estoque: true,
      comissionavel: false,
      ativo: true,
      estoque_inicial: 3,
    },
  });
  const {principal} = await abrir(pagina, ponte.url, TAMANHOS[0]);
  await principal.ir('Relatórios');
  await pagina.getByRole('tab', {name: 'Valor do estoque'}).click();
  const linha = pagina.getByRole('table', {name: 'Valor do estoque'}).getByRole('row', {
    name: new RegExp(`^${nome}`),
  });
  // On screen the name is cut, whole in its title.
  const corte = linha.locator('.corte').first();
  expect(await corte.getAttribute('title')).toBe(nome);
  // (Cut at the end of its line, or of its second.)
  expect(await lerCortes(corte)).toMatchObject([{texto: nome, inteiro: false}]);
  const {texto} = await imprimirPdf(pagina, 'janela-relatorio-impresso');
  expect(texto).not.toContain('…');
  // The name wraps in its column, beside the category's second line, to its fourth.
  expect(texto).toContain('caber na coluna estreita da folha do acessórios de');
  expect(texto).toMatch(/^\s*tela\s*$/m);
});
