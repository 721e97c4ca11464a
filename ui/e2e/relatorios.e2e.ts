import {expect, fotografar, test} from './apoio/ambiente';
import type {Ponte} from './apoio/ambiente';
import {
  FORMA,
  br,
  criarCliente,
  criarFornecedor,
  criarOs,
  entregarOs,
  hojeLoja,
  imprimirPdf,
  mudarTaxa,
  pagarOs,
  plano,
  reais,
  somarDias,
  vender,
} from './apoio/dadosFinanceiro';
import {LOJA} from './apoio/lojaCheia';
import {
  ESCALA,
  TAMANHOS,
  esperarCalma,
  falhasDeLeiaute,
  paginaEmEscala,
  vigiarPedidos,
} from './apoio/medidas';
import {
  LONGOS,
  entrarComNomesLongos,
  envelhecer,
  medirNomes,
  pedirCompra,
} from './apoio/nomesLongos';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {ModeloRelatorios} from './modelos/ModeloRelatorios';

interface LinhaComissao {
  numero: number;
  cliente_nome: string;
  data_entrega: string;
  tecnico: string;
  total_os: number;
  base: number;
  comissao_tipo: string;
  comissao_pct: number;
  valor: number;
}
const tecnico = (
  ponte: Ponte,
  osId: number,
  usuario_id: number,
  regra: {pct: number} | {fixo: number},
) =>
  ponte.chamar('os_tecnico_salvar', {
    osId,
    t: {
      usuario_id,
      comissao_tipo: 'pct' in regra ? 'pct' : 'fixo',
      comissao_pct: 'pct' in regra ? regra.pct : 0,
      comissao_fixo: 'fixo' in regra ? regra.fixo : 0,
    },
  });

/** Two delivered orders shared by two technicians and one open order. */
async function semearComissoes(ponte: Ponte) {
  await ponte.primeiroUso();
  const teo = await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');
  const rui = await ponte.criarUsuario('Rui Reparo', 'rui', 'tecnico');
  const maria = await criarCliente(ponte, 'Maria da Silva');
  const os1 = await criarOs(ponte, maria, 15000);
  await tecnico(ponte, os1, teo, {pct: 10});
  await tecnico(ponte, os1, rui, {fixo: 1500});
  const os2 = await criarOs(ponte, maria, 12345, 'Troca de bateria');
  await tecnico(ponte, os2, teo, {pct: 10.5});
  for (const [os, valor] of [
    [os1, 15000],
    [os2, 12345],
  ]) {
    await pagarOs(ponte, os, valor, FORMA.dinheiro);
    await entregarOs(ponte, os);
  }
  const os3 = await criarOs(ponte, maria, 9000);
  await tecnico(ponte, os3, rui, {pct: 10});
  return {teo, rui, os3};
}

const linhaComissao = (l: LinhaComissao, comTecnico: boolean) =>
  [
    br(l.data_entrega),
    String(l.numero).padStart(6, '0'),
    l.cliente_nome,
    ...(comTecnico ? [l.tecnico] : []),
    reais(l.total_os),
    reais(l.base),
    l.comissao_tipo === 'fixo' ? 'fixo' : `${l.comissao_pct}%`,
    reais(l.valor),
  ].join(' | ');

test('commissions of two technicians as administrator, printed, and as one of them', async ({
  ponte,
  pagina,
}) => {
  const {teo} = await semearComissoes(ponte);
  const hoje = hojeLoja();
  const inicio = `${hoje.slice(0, 7)}-01`;
  const rel = await ponte.chamar('rel_comissoes', {
    inicio,
    fim: hoje,
    usuarioId: null,
  });
  expect(rel.linhas.map((l) => [l.tecnico, l.valor])).toEqual([
    ['Rui Reparo', 1500],
    ['Téo Técnico', 1500],
    ['Téo Técnico', 1296],
  ]);

  let principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  let tela = await ModeloRelatorios.abrir(principal, 'Comissões');
  await tela.tabela('Comissões').waitFor();
  expect([await tela.inicio.inputValue(), await tela.fim.inputValue()]).toEqual([inicio, hoje]);
  expect(await tela.cartoes()).toEqual([
    `Rui Reparo · 1 OS ${reais(1500)}`,
    `Téo Técnico · 2 OS ${reais(2796)}`,
  ]);
  expect(await tela.linhas('Comissões')).toEqual(rel.linhas.map((l) => linhaComissao(l, true)));
  expect(await tela.tabela('Comissões').locator('tfoot').innerText()).toMatch(
    new RegExp(`Total\\s+${reais(rel.total).replace('$', '\\$')}`),
  );
  await fotografar(pagina, 'comissoes-admin');

  const folha = await imprimirPdf(pagina, 'comissoes-a4');
  const texto = folha.texto;
  for (const t of [
    'RELATÓRIO DE COMISSÕES',
    `${br(inicio)} a ${br(hoje)}`,
    `Rui Reparo: 1 OS · ${reais(1500)}`,
    `Téo Técnico: 2 OS · ${reais(2796)}`,
    `000002 Maria da Silva Téo Técnico ${reais(12345)} ${reais(12345)} 10.5% ${reais(1296)}`,
  ]) {
    expect(texto).toContain(plano(t));
  }

  // One technician chosen: only his lines.
  await tela.raiz.getByLabel(/^Técnico/).selectOption({label: 'Téo Técnico'});
  await expect.poll(() => tela.cartoes()).toEqual([`Téo Técnico · 2 OS ${reais(2796)}`]);
  expect(await tela.linhas('Comissões')).toHaveLength(2);

  // A period without deliveries: the wide panel and no table.
  await tela.periodo('2025-01-01', '2025-01-31');
  await tela.texto('Nenhuma OS entregue com técnico no período.').waitFor();
  expect(await tela.tabela('Comissões').count()).toBe(0);
  await tela.periodo(inicio, hoje);
  await tela.linha('Comissões', '000001').click();
  await expect.poll(() => principal.ativo.innerText()).toContain('Ordens de serviço');

  // The technician sees his own commissions, without the choice of technician.
  await principal.sair();
  principal = await new ModeloEntrada(pagina).entrar('teo', 'senha123');
  tela = await ModeloRelatorios.abrir(principal, 'Comissões');
  await tela.tabela('Comissões').waitFor();
  const deTeo = await ponte.chamar('rel_comissoes', {
    inicio,
    fim: hoje,
    usuarioId: teo,
  });
  expect(await tela.raiz.getByLabel(/^Técnico/).count()).toBe(0);
  expect(await tela.tabela('Comissões').locator('thead th').allInnerTexts()).not.toContain(
    'TÉCNICO',
  );
  expect(await tela.cartoes()).toEqual([`Téo Técnico · 2 OS ${reais(2796)}`]);
  expect(await tela.linhas('Comissões')).toEqual(deTeo.linhas.map((l) => linhaComissao(l, false)));
  expect(await tela.tabela('Comissões').getAttribute('class')).toBe('tabela');
  await fotografar(pagina, 'comissoes-tecnico');
});

async function produto(
  ponte: Ponte,
  nome: string,
  custo: number,
  preco: number,
  estoque: number,
  minimo: number,
) {
  return ponte.chamar('catalogo_salvar', {
    x: {
      id: null,
      tipo: 'produto',
      nome,
      codigo_barras: '',
      categoria: 'Peças',
      unidade: 'un',
      preco,
      custo_medio: custo,
      estoque_minimo: minimo,
      controla_estoque: true,
      comissionavel: false,
      ativo: true,
      estoque_inicial: estoque,
    },
  });
}

test('each report against the core for the same period; one printed; failures and late answers', async ({
  ponte,
  pagina,
}) => {
  const {os3} = await semearComissoes(ponte);
  const hoje = hojeLoja();
  const inicio = `${hoje.slice(0, 7)}-01`;
  await mudarTaxa(ponte, FORMA.pix, 'PIX', 2);
  await vender(ponte, 1000, FORMA.dinheiro, 'Película');
  await vender(ponte, 1000, FORMA.pix, 'película');
  await vender(ponte, 1001, FORMA.dinheiro, 'Película');
  const tela8 = await produto(ponte, 'Tela G8', 5000, 9000, 3, 5);
  const bateria = await produto(ponte, 'Bateria X', 4000, 7000, 0, 0);
  await ponte.chamar('estoque_permitir_negativo', {sim: true});
  await ponte.chamar('estoque_ajustar', {catalogoId: bateria, qtd: -2, motivo: 'Quebra'});
  const fornecedor = await criarFornecedor(ponte, 'Peças Sul');
  await pedirCompra(ponte, fornecedor, tela8, 4, 5000);
  envelhecer(ponte, os3, 20);
  const periodo = {inicio, fim: hoje};

  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  const tela = await ModeloRelatorios.abrir(principal, 'Relatórios');

  // Faturamento: the summary, per method and per day.
  const fat = await ponte.chamar('rel_faturamento', periodo);
  expect([fat.qtd_os, fat.qtd_vendas, fat.recebido_taxas]).toEqual([2, 3, 20]);
  await tela.tabela('Resumo do faturamento').waitFor();
  const vendido = fat.vendido_os + fat.vendido_vendas;
  const ticket = Math.floor((vendido * 2 + 5) / 10);
  expect(await tela.linhas('Resumo do faturamento')).toEqual([
    `Recebido (dinheiro que entrou) | ${reais(fat.recebido_total)}`,
    `· de OS | ${reais(fat.recebido_os)}`,
    `· de vendas balcão | ${reais(fat.recebido_vendas)}`,
    `Taxas das maquininhas | −${reais(fat.recebido_taxas)}`,
    `Recebido líquido | ${reais(fat.recebido_total - fat.recebido_taxas)}`,
    `Vendido (OS entregues + vendas) | ${reais(vendido)}`,
    `· 2 OS entregues | ${reais(fat.vendido_os)}`,
    `· 3 vendas balcão | ${reais(fat.vendido_vendas)}`,
    `Ticket médio | ${reais(ticket)}`,
  ]);
  expect(await tela.linhas('Recebido por forma de pagamento')).toEqual(
    fat.recebido_por_forma.map((f) =>
      [f.nome, reais(f.valor), f.taxa ? `−${reais(f.taxa)}` : '—', reais(f.valor - f.taxa)].join(
        ' | ',
      ),
    ),
  );
  expect(await tela.linhas('Recebido por dia')).toEqual(
    fat.por_dia.map((d) => `${br(d.nome)} | ${reais(d.valor)}`),
  );
  await fotografar(pagina, 'relatorios-faturamento');
  const folha = await imprimirPdf(pagina, 'relatorios-faturamento-a4');
  expect(folha.paginas).toBe(1);
  for (const t of [
    'FATURAMENTO',
    `${br(inicio)} a ${br(hoje)}`,
    `Ticket médio ${reais(ticket)}`,
    'Recebido por forma de pagamento',
  ]) {
    expect(folha.texto).toContain(plano(t));
  }

  // A period with nothing in it: no sign on zero money, and the counts agree with their nouns.
  const amanha = somarDias(hoje, 1);
  await tela.periodo(amanha, amanha);
  await expect
    .poll(() => tela.linhas('Resumo do faturamento'))
    .toEqual([
      `Recebido (dinheiro que entrou) | ${reais(0)}`,
      `· de OS | ${reais(0)}`,
      `· de vendas balcão | ${reais(0)}`,
      `Taxas das maquininhas | ${reais(0)}`,
      `Recebido líquido | ${reais(0)}`,
      `Vendido (OS entregues + vendas) | ${reais(0)}`,
      `· 0 OS entregues | ${reais(0)}`,
      `· 0 vendas balcão | ${reais(0)}`,
      `Ticket médio | ${reais(0)}`,
    ]);
  await tela.periodo(inicio, hoje);
  await tela.tabela('Resumo do faturamento').getByText('· 2 OS entregues').waitFor();

  // OS por status: every status, with the totals row.
  const status = await ponte.chamar('rel_os_status', periodo);
  await tela.aba('OS por status').click();
  await tela.tabela('OS por status').waitFor();
  const soma = (k: 'qtd' | 'valor') => status.reduce((s, r) => s + r[k], 0);
  expect(await tela.linhas('OS por status')).toEqual([
    ...status.map((s) => `${s.status} | ${s.qtd} | ${reais(s.valor)}`),
    `Total | ${soma('qtd')} | ${reais(soma('valor'))}`,
  ]);
  expect(soma('qtd')).toBe(3);

  // Aparelhos parados: 15 days at start; 0 typed becomes 1; 30 days leaves nothing.
  await tela.aba('Aparelhos parados').click();
  await tela.tabela('Aparelhos parados').waitFor();
  const parados = await ponte.chamar('rel_parados', {dias: 15});
  expect(parados.map((p) => [p.os.numero, p.dias])).toEqual([[3, 20]]);
  expect(await tela.linhas('Aparelhos parados')).toEqual(
    parados.map(({os, dias}) =>
      [
        String(os.numero).padStart(6, '0'),
        os.cliente_nome,
        os.cliente_telefone,
        os.equipamento,
        os.status_nome,
        `${dias} dias`,
      ].join(' | '),
    ),
  );
  const dias = tela.raiz.locator('.campo-dias input');
  expect(await dias.inputValue()).toBe('15');
  await dias.fill('0');
  await expect.poll(() => dias.inputValue()).toBe('1');
  await dias.fill('0');
  await expect.poll(() => dias.inputValue()).toBe('1');
  await tela.tabela('Aparelhos parados').waitFor();
  await dias.fill('30');
  await tela.texto('Nenhum aparelho parado. 👍').waitFor();

  // Mais vendidos: free-text lines differing in case are one row.
  const mais = await ponte.chamar('rel_mais_vendidos', periodo);
  await tela.aba('Mais vendidos').click();
  await tela.tabela('Mais vendidos').waitFor();
  expect(await tela.linhas('Mais vendidos')).toEqual(
    mais.map((m) =>
      [m.nome, m.tipo === 'servico' ? 'Serviço' : 'Produto', m.qtd, reais(m.valor)].join(' | '),
    ),
  );
  expect(mais[0]).toMatchObject({qtd: 3, valor: 3001});

  // Estoque abaixo do mínimo.
  const baixo = await ponte.chamar('estoque_sugestao_compra');
  await tela.aba('Estoque abaixo do mínimo').click();
  await tela.tabela('Estoque abaixo do mínimo').waitFor();
  expect(await tela.linhas('Estoque abaixo do mínimo')).toEqual(
    baixo.map((b) => [b.nome, b.disponivel, b.estoque_minimo, b.em_pedido, b.sugerido].join(' | ')),
  );

  // Valor do estoque: a negative balance counts as zero.
  const itens = (await ponte.chamar('catalogo_listar', {f: {tipo: 'produto'}})).filter(
    (i) => i.controla_estoque,
  );
  await tela.aba('Valor do estoque').click();
  await tela.tabela('Valor do estoque').waitFor();
  const custo = itens.reduce((s, i) => s + Math.max(0, i.fisico) * i.custo_medio, 0);
  const venda = itens.reduce((s, i) => s + Math.max(0, i.fisico) * i.preco, 0);
  expect([custo, venda]).toEqual([15000, 27000]);
  expect(plano(await tela.painel.locator('p').innerText())).toBe(
    plano(`Valor a custo: ${reais(custo)} · valor a preço de venda: ${reais(venda)}`),
  );
  expect(await tela.linhas('Valor do estoque')).toEqual(
    itens.map((i) =>
      [
        i.nome,
        i.categoria,
        i.fisico,
        reais(i.custo_medio),
        reais(Math.max(0, i.fisico * i.custo_medio)),
      ].join(' | '),
    ),
  );

  // Compras por fornecedor: a draft counts, with nothing received.
  await tela.aba('Compras por fornecedor').click();
  await tela.tabela('Compras por fornecedor').waitFor();
  expect(await tela.linhas('Compras por fornecedor')).toEqual([
    `Peças Sul | 1 | ${reais(20000)} | ${reais(0)}`,
    `Total | 1 | ${reais(20000)} | ${reais(0)}`,
  ]);
  await fotografar(pagina, 'relatorios-compras');

  // A failed report shows its text and stops loading; printing stays off.
  await pagina.route('**/ponte/chamar', async (rota) => {
    const {cmd} = rota.request().postDataJSON() as {cmd: string};
    if (cmd === 'rel_os_status') {
      await rota.fulfill({contentType: 'application/json', body: '{"erro":"disco cheio"}'});
    } else if (cmd === 'rel_mais_vendidos') {
      await new Promise((r) => setTimeout(r, 1500));
      await rota.continue();
    } else {
      await rota.continue();
    }
  });
  await tela.aba('OS por status').click();
  await expect.poll(() => tela.erro.textContent()).toBe('disco cheio');
  expect(await tela.painel.innerText()).toBe('');
  expect(await tela.botao('Imprimir / PDF').isDisabled()).toBe(true);

  // A late answer of an earlier tab is not drawn over the latest one.
  await tela.aba('Mais vendidos').click();
  await tela.aba('Compras por fornecedor').click();
  await tela.tabela('Compras por fornecedor').waitFor();
  await pagina.waitForTimeout(2000);
  expect(await tela.tabela('Mais vendidos').count()).toBe(0);
  expect(await tela.tabela('Compras por fornecedor').count()).toBe(1);
  expect(await tela.erro.count()).toBe(0);
});

test('the reports and the counter’s sales show long names whole at both sizes, and the stalled orders’ telephone under the client in a narrow window', async ({
  ponte,
  pagina,
}) => {
  const principal = await entrarComNomesLongos(ponte, pagina);
  const falhas: string[] = [];
  // The counter's sales by the shop's own methods; then a method of a long name for the reports.
  falhas.push(
    ...(await medirNomes(
      pagina,
      'vendas',
      'Vendas',
      [3, 4, 5],
      [...LONGOS.clientes, 'PIX', 'Cartão de crédito', 'Cartão de débito', LONGOS.usuarios[1]],
      async () => {
        await principal.ir('Venda balcão');
        await pagina.getByRole('tab', {name: 'Vendas'}).click();
      },
      undefined,
      true,
    )),
  );
  // As long as a payment method's name may be.
  const credito = 'Cartão de crédito, parcelado em 12 vezes';
  await mudarTaxa(ponte, FORMA.credito, credito, 3.5);
  const tela = new ModeloRelatorios(pagina, pagina.locator('main'));
  const relatorio = (aba: string) => async () => {
    if (!(await tela.aba(aba).count())) await principal.ir('Relatórios');
    await tela.aba(aba).click();
  };
  const produtosCheios = [LONGOS.produtos[0], 'Tela frontal com touch para Galaxy A52 original'];
  falhas.push(
    ...(await medirNomes(
      pagina,
      'faturamento',
      'Recebido por forma de pagamento',
      [1],
      [credito, 'PIX'],
      relatorio('Faturamento'),
    )),
  );
  for (const [aba, colunas, nomes] of [
    [
      'Aparelhos parados',
      [2, 4],
      [
        LONGOS.clientes[2],
        LOJA.cliente,
        LOJA.nomesReais.cliente,
        'Samsung Galaxy A52 5G 128 GB Preto',
        LOJA.nomesReais.aparelho,
      ],
    ],
    ['Mais vendidos', [1], [...LONGOS.servicos, LONGOS.produtos[0]]],
    ['Estoque abaixo do mínimo', [1], produtosCheios],
    [
      'Valor do estoque',
      [1, 2],
      [
        ...LONGOS.produtos,
        ...produtosCheios,
        'Peças originais de reposição',
        'Peças e acessórios de reposição',
      ],
    ],
    ['Compras por fornecedor', [1], LONGOS.fornecedores],
  ] as const) {
    const vista = aba.toLowerCase().replaceAll(' ', '-');
    falhas.push(...(await medirNomes(pagina, vista, aba, [...colunas], nomes, relatorio(aba))));
  }
  await pagina.setViewportSize(TAMANHOS[0]);
  await tela.aba('Aparelhos parados').click();
  const parada = tela.linha('Aparelhos parados', LONGOS.clientes[2]);
  expect(await parada.locator('td').nth(1).innerText()).toBe(
    `${LONGOS.clientes[2]}\n(47) 99123-4567`,
  );
  await pagina.setViewportSize(TAMANHOS[1]);
  await expect.poll(() => parada.locator('td').nth(1).innerText()).toBe(LONGOS.clientes[2]);
  // On paper every column stays, the telephone on one line.
  const {texto} = await imprimirPdf(pagina, 'relatorios-parados-longos');
  expect(texto).toContain('TELEFONE');
  expect(texto).toContain('(47) 99123-4567');

  expect(falhas).toEqual([]);
});

test('every report tab shows whole, on a second row where one does not hold them, at both sizes and at scale 1.25', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const escalada = await paginaEmEscala(pagina, TAMANHOS[1], ESCALA);
  const falhas: string[] = [];
  try {
    for (const [p, tamanhos, escala] of [
      [pagina, TAMANHOS, 1],
      [escalada, [TAMANHOS[1]], ESCALA],
    ] as const) {
      await p.setViewportSize(tamanhos[0]);
      vigiarPedidos(p);
      const principal = await (
        await ModeloEntrada.abrir(p, ponte.url, 'Entrar')
      ).entrar('admin', 'admin123');
      const tela = await ModeloRelatorios.abrir(principal, 'Relatórios');
      const abas = p.getByRole('tablist', {name: 'Relatórios'}).getByRole('tab');
      for (const tamanho of tamanhos) {
        await p.setViewportSize(tamanho);
        const medida = `${tamanho.width} × ${tamanho.height}${escala === 1 ? '' : ` × ${escala}`}`;
        for (const aba of await abas.allTextContents()) {
          await tela.aba(aba).click();
          await esperarCalma(p);
          for (const f of await falhasDeLeiaute(p)) falhas.push(`${medida}, ${aba}: ${f}`);
        }
        const linhas = await abas.evaluateAll(
          (ts) => new Set(ts.map((t) => Math.round(t.getBoundingClientRect().top))).size,
        );
        if (tamanho.width === TAMANHOS[0].width && linhas < 2) {
          falhas.push(`${medida}: as abas cabem numa linha só (${linhas})`);
        }
        await fotografar(
          p,
          `relatorios-abas-${tamanho.width}x${tamanho.height}${escala === 1 ? '' : `-${escala}`}`,
        );
      }
    }
  } finally {
    await escalada.context().close();
  }
  expect(falhas).toEqual([]);
});
