import {expect, fotografar, test} from './apoio/ambiente';
import {
  FORMA,
  br,
  criarCliente,
  criarFornecedor,
  criarOs,
  hojeLoja,
  imprimirPdf,
  mudarTaxa,
  pagarOs,
  plano,
  reais,
  somarDias,
  vender,
} from './apoio/dadosFinanceiro';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {ModeloFinanceiro, lista} from './modelos/ModeloFinanceiro';

test('cash day: a supply, a withdrawal, a receipt, a card sale with fee and a paid bill', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const hoje = hojeLoja();
  await mudarTaxa(ponte, FORMA.credito, 'Cartão de crédito', 3.5);
  const maria = await criarCliente(ponte, 'Maria da Silva');
  const os = await criarOs(ponte, maria, 15000);
  await pagarOs(ponte, os, 15000, FORMA.dinheiro);
  await vender(ponte, 10000, FORMA.credito);
  await ponte.chamar('pagar_criar', {
    x: {
      descricao: 'Energia',
      categoria: 'Energia',
      fornecedor_id: null,
      valor: 8000,
      parcelas: 1,
      primeiro_vencimento: hoje,
      observacao: '',
    },
  });
  const [conta] = await ponte.chamar('pagar_listar', {
    f: {situacao: 'abertas', inicio: hoje, fim: ''},
  });
  await ponte.chamar('pagar_baixar', {id: conta.id, formaId: FORMA.dinheiro, data: hoje});

  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  const fin = await ModeloFinanceiro.abrir(principal);
  expect(await fin.abas()).toEqual([
    'Caixa do dia',
    'A receber',
    'Contas a pagar',
    'Formas de pagamento',
  ]);
  await fin.tabela('Movimentos do dia').waitFor();
  expect(await fin.dia.inputValue()).toBe(hoje);
  expect(await fin.botao('›').isDisabled()).toBe(true);

  // A supply of zero is refused in its dialog; then a supply and a withdrawal are recorded.
  await fin.botao('+ Suprimento').click();
  let dialogo = fin.dialogo('Suprimento (dinheiro que entra na gaveta)');
  await dialogo.botao('Lançar').click();
  await expect.poll(() => dialogo.erro.textContent()).toBe('Informe o valor.');
  await ModeloFinanceiro.dinheiro(dialogo.campo('Valor'), 10000);
  await dialogo.campo('Descrição').fill('Troco inicial');
  await dialogo.botao('Lançar').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  await fin.botao('− Sangria').click();
  dialogo = fin.dialogo('Sangria (dinheiro retirado da gaveta)');
  expect(await dialogo.campo('Descrição').getAttribute('placeholder')).toBe('Depósito no banco');
  await ModeloFinanceiro.dinheiro(dialogo.campo('Valor'), 3000);
  await dialogo.botao('Lançar').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  await fin.linha('Movimentos do dia', 'Sangria').waitFor();

  const caixa = await ponte.chamar('caixa_dia', {data: hoje});
  expect(caixa).toMatchObject({
    total_entradas: 25000,
    total_taxas: 350,
    total_saidas: 8000,
    suprimentos: 10000,
    sangrias: 3000,
    dinheiro_em_caixa: 14000,
  });
  expect(await fin.cartao('Entradas')).toBe(
    `${reais(25000)} taxas −${reais(350)} · líquido ${reais(24650)}`,
  );
  expect(await fin.cartao('Saídas (contas pagas)')).toBe(reais(8000));
  // Withdrawals do not enter the net balance; fees and paid bills do.
  expect(await fin.cartao('Saldo líquido do dia')).toBe(
    `${reais(16650)} entradas − taxas − saídas`,
  );
  expect(await fin.cartao('Dinheiro na gaveta')).toBe(reais(caixa.dinheiro_em_caixa));

  // The rows in the order the core gives them, with the sign of the money that leaves.
  const esperadas = caixa.movimentos.map((m) => {
    const saida = m.tipo === 'pagamento' || m.tipo === 'sangria';
    return [m.hora || '—', m.descricao, m.forma_nome, `${saida ? '−' : ''}${reais(m.valor)}`];
  });
  const lidas = (await fin.linhas('Movimentos do dia')).map((l) => l.split(' | ').slice(0, 4));
  expect(lidas).toEqual(esperadas);
  expect(lidas.map((l) => l[1])).toEqual([
    'OS nº 000001 · Maria da Silva',
    'Venda nº 1',
    'Suprimento: Troco inicial',
    'Sangria',
    'Energia (1/1)',
  ]);

  const porForma = caixa.por_forma.flatMap((f) => {
    const l = [`${f.forma_nome} ${reais(f.entradas)}${f.saidas > 0 ? ` −${reais(f.saidas)}` : ''}`];
    if (f.taxas > 0) l.push(`taxa −${reais(f.taxas)} · líquido ${reais(f.entradas - f.taxas)}`);
    return l;
  });
  expect((await fin.porForma()).slice(0, porForma.length + 4)).toEqual([
    'Por forma de pagamento',
    ...porForma,
    `Taxas das maquininhas −${reais(350)}`,
    `Suprimentos ${reais(10000)}`,
    `Sangrias −${reais(3000)}`,
  ]);
  await fotografar(pagina, 'financeiro-caixa');

  // The A4 sheet of the day: the same lines, the totals per method and the two signatures.
  const folha = await imprimirPdf(pagina, 'financeiro-caixa-a4');
  expect(folha.paginas).toBe(1);
  const texto = folha.texto;
  for (const t of [
    'CAIXA DO DIA',
    br(hoje),
    'OS nº 000001 · Maria da Silva',
    `Sangria Dinheiro −R$ 30,00`,
    `Energia (1/1) Dinheiro −R$ 80,00`,
    'Dinheiro: entradas R$ 150,00 · saídas R$ 80,00',
    'Cartão de crédito: entradas R$ 100,00 · taxa R$ 3,50 · líquido R$ 96,50',
    'Entradas: R$ 250,00 · Taxas: R$ 3,50 · Saídas: R$ 80,00 · Saldo líquido: R$ 166,50',
    'Dinheiro na gaveta: R$ 140,00 (suprimentos R$ 100,00, sangrias R$ 30,00)',
    'Conferido por',
    'Responsável',
  ]) {
    expect(texto).toContain(plano(t));
  }

  // The administrator deletes a withdrawal at once; the drawer gets its money back.
  await fin
    .linha('Movimentos do dia', 'Sangria')
    .getByRole('button', {name: 'Excluir Sangria'})
    .click();
  await expect.poll(() => fin.cartao('Dinheiro na gaveta')).toBe(reais(17000));
  expect(await fin.linha('Movimentos do dia', 'Sangria').count()).toBe(0);

  // The day before has nothing; the next-day button comes back.
  await fin.botao('‹').click();
  const ontem = somarDias(hoje, -1);
  await fin.texto(`Nenhum movimento em ${br(ontem)}.`).waitFor();
  expect(await fin.dia.inputValue()).toBe(ontem);
  expect(await fin.botao('›').isDisabled()).toBe(false);
  await fin.botao('›').click();
  await fin.tabela('Movimentos do dia').waitFor();
  expect(await fin.botao('›').isDisabled()).toBe(true);
});

interface Receber {
  id: number;
  origem: string;
  cliente_nome: string | null;
  parcela: string;
  valor: number;
  vencimento: string;
  pago_em: string | null;
  forma_nome: string | null;
  vencida: boolean;
}

test('receivables: reminder, cash with change, a method whose fee then changes, the filters', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const hoje = hojeLoja();
  await mudarTaxa(ponte, FORMA.pix, 'PIX', 2);
  const joao = await criarCliente(ponte, 'João Pereira Souza', '(48) 99999-0000');
  const carla = await criarCliente(ponte, 'Carla Dias');
  const osJoao = await criarOs(ponte, joao, 8000);
  await pagarOs(ponte, osJoao, 8000, {vencimento: somarDias(hoje, -1)});
  const osCarla = await criarOs(ponte, carla, 12000);
  await pagarOs(ponte, osCarla, 12000, {vencimento: somarDias(hoje, 10)});
  await ponte.chamar('venda_finalizar', {
    v: {
      cliente_id: joao,
      itens: [{catalogo_id: null, descricao: 'Capinha', qtd: 1, valor_unit: 5000, desconto: 0}],
      desconto: 0,
      pagamentos: [
        {forma_pagamento_id: null, valor: 5000, a_prazo: true, vencimento: somarDias(hoje, -40)},
      ],
    },
  });
  const links: string[] = [];
  await pagina.route('**/ponte/plugin_abrir_link', async (rota) => {
    links.push((rota.request().postDataJSON() as {url: string}).url);
    await rota.fulfill({contentType: 'application/json', body: JSON.stringify({ok: null})});
  });

  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  const fin = await ModeloFinanceiro.abrir(principal);
  await fin.escolher('A receber');
  await fin.tabela('A receber').waitFor();

  // "Em aberto" with no end date: every unpaid item, also one due in an earlier month.
  const abertas = await ponte.chamar('receber_listar', {
    f: {situacao: 'abertas', inicio: hoje, fim: ''},
  });
  expect(abertas).toHaveLength(3);
  const situacao = (r: Receber) => (r.vencida ? 'Vencido' : 'A vencer');
  const acoes = (r: Receber) => (r.cliente_nome?.startsWith('João') ? 'CobrarReceber' : 'Receber');
  expect(await fin.linhas('A receber')).toEqual(
    abertas.map((r) =>
      [
        br(r.vencimento),
        r.origem,
        r.cliente_nome,
        r.parcela,
        reais(r.valor),
        situacao(r),
        acoes(r),
      ].join(' | '),
    ),
  );
  expect(await fin.tabela('A receber').locator('tfoot').innerText()).toContain(reais(25000));
  await fotografar(pagina, 'financeiro-receber');

  // The reminder opens WhatsApp's link with the first name, the value, the origin and the date.
  await fin.linha('A receber', 'OS nº 000001').getByRole('button', {name: 'Cobrar'}).click();
  await expect.poll(() => links.length).toBe(1);
  const url = new URL(links[0]);
  expect(url.pathname).toBe('/5548999990000');
  expect(url.searchParams.get('text')).toBe(
    `Olá, João! Lembrete: o valor de ${reais(8000)} referente à OS nº 000001 vence em ${br(somarDias(hoje, -1))}.`,
  );

  // Cash: the change shows and the whole value is settled; too little blocks the confirmation.
  await fin.linha('A receber', 'OS nº 000001').getByRole('button', {name: 'Receber'}).click();
  let dialogo = fin.dialogo('Receber · OS nº 000001');
  const recebido = dialogo.campo('Valor recebido em dinheiro');
  expect(await recebido.inputValue()).toBe('80,00');
  await ModeloFinanceiro.dinheiro(recebido, 7000);
  await dialogo.texto(`Falta ${reais(1000)}.`).waitFor();
  expect(await dialogo.botaoRodape(`Confirmar ${reais(8000)}`).isDisabled()).toBe(true);
  await ModeloFinanceiro.dinheiro(recebido, 10000);
  await expect.poll(() => dialogo.raiz.locator('.aviso').innerText()).toBe(`Troco: ${reais(2000)}`);
  await fotografar(pagina, 'financeiro-receber-troco');
  await dialogo.botaoRodape(`Confirmar ${reais(8000)}`).click();
  await dialogo.raiz.waitFor({state: 'detached'});
  await expect.poll(() => fin.linha('A receber', 'OS nº 000001').count()).toBe(0);

  // PIX: no change field; its fee of today is fixed on the receipt.
  await fin.linha('A receber', 'Venda nº 1').getByRole('button', {name: 'Receber'}).click();
  dialogo = fin.dialogo('Receber · Venda nº 1');
  await lista(dialogo, 'Forma').selectOption({label: 'PIX'});
  expect(await dialogo.campo('Valor recebido em dinheiro').count()).toBe(0);
  await dialogo.botaoRodape(`Confirmar ${reais(5000)}`).click();
  await dialogo.raiz.waitFor({state: 'detached'});
  await expect.poll(() => fin.linhas('A receber').then((l) => l.length)).toBe(1);

  const taxas = async () =>
    (await ponte.chamar('caixa_dia', {data: hoje})).movimentos.map((m) => [
      m.descricao,
      m.valor,
      m.taxa,
    ]);
  const antes = [
    ['OS nº 000001 · João Pereira Souza', 8000, 0],
    ['Venda nº 1 · João Pereira Souza', 5000, 100],
  ];
  expect(await taxas()).toEqual(antes);
  await mudarTaxa(ponte, FORMA.pix, 'PIX', 5);
  expect(await taxas()).toEqual(antes);

  // "Pagas" with no end date asks up to today and lists what was received today.
  await fin.situacao('Pagas').click();
  await expect.poll(() => fin.linhas('A receber').then((l) => l.length)).toBe(2);
  expect(await fin.linhas('A receber')).toEqual([
    expect.stringContaining(`Recebido ${br(hoje)} · Dinheiro`),
    expect.stringContaining(`Recebido ${br(hoje)} · PIX`),
  ]);
  expect(await fin.tabela('A receber').getByRole('button').count()).toBe(1); // the origin link

  // "Em aberto" up to today leaves out what falls due later.
  await fin.situacao('Em aberto').click();
  await fin.raiz.getByLabel('Vencendo até', {exact: true}).fill(hoje);
  await fin.texto('Nada aqui.').waitFor();

  // The cash day keeps the fee of the day of payment after the rate changed.
  await fin.escolher('Caixa do dia');
  await expect
    .poll(() => fin.cartao('Entradas'))
    .toBe(`${reais(13000)} taxas −${reais(100)} · líquido ${reais(12900)}`);

  // The origin of an order opens its detail.
  await fin.escolher('A receber');
  await fin.linha('A receber', 'OS nº 000002').getByRole('button', {name: 'OS nº 000002'}).click();
  await expect.poll(() => principal.ativo.innerText()).toContain('Ordens de serviço');
});

test('payables: a bill in three instalments paid, reversed, paid again, and one deleted', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const hoje = hojeLoja();
  await criarFornecedor(ponte, 'Imobiliária Centro');
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  const fin = await ModeloFinanceiro.abrir(principal);
  await fin.escolher('Contas a pagar');
  await fin.texto('Nada aqui.').waitFor();

  await fin.botao('+ Nova conta').click();
  const dialogo = fin.dialogo('Nova conta a pagar');
  await dialogo.botao('Salvar').click();
  await expect.poll(() => dialogo.erro.textContent()).toBe('Informe a descrição da conta.');
  await dialogo.campo('Descrição *').fill('Aluguel');
  await dialogo.botao('Salvar').click();
  await expect.poll(() => dialogo.erro.textContent()).toBe('Informe o valor.');
  await dialogo.campo('Categoria').fill('Aluguel');
  await lista(dialogo, 'Fornecedor').selectOption({label: 'Imobiliária Centro'});
  await ModeloFinanceiro.dinheiro(dialogo.campo('Valor total'), 10000);
  // A count outside 1 to 60 stays as typed, is said to be wrong and is not sent; a slip of the
  // keyboard is not turned into 60 bills.
  const recusa = 'Número de parcelas deve ficar entre 1 e 60.';
  for (const n of ['0', '61', '215012027']) {
    await dialogo.campo('Parcelas').fill(n);
    await dialogo.texto(recusa).waitFor();
    expect(await dialogo.campo('Parcelas').inputValue()).toBe(n);
    expect(await dialogo.raiz.getByText(/× de/).count()).toBe(0);
  }
  await dialogo.botao('Salvar').click();
  await expect.poll(() => dialogo.erro.textContent()).toBe(recusa);
  expect(
    await ponte.chamar('pagar_listar', {f: {situacao: 'abertas', inicio: '', fim: ''}}),
  ).toEqual([]);
  await dialogo.campo('Parcelas').fill('3');
  // Only the error box of the refused save still says it.
  await expect.poll(() => dialogo.texto(recusa).count()).toBe(1);
  await dialogo.campo('1º vencimento').fill('2026-01-31');
  await dialogo
    .texto(`1× de ${reais(3334)} e 2× de ${reais(3333)}, a última em 31/03/2026.`)
    .waitFor();
  await fotografar(pagina, 'financeiro-nova-conta');
  await dialogo.botao('Salvar').click();
  await dialogo.raiz.waitFor({state: 'detached'});

  await expect
    .poll(() => fin.linhas('Contas a pagar'))
    .toEqual([
      `31/01/2026 | AluguelAluguel | Imobiliária Centro | 1/3 | ${reais(3334)} | Vencida | ×Pagar`,
      `28/02/2026 | AluguelAluguel | Imobiliária Centro | 2/3 | ${reais(3333)} | Vencida | ×Pagar`,
      `31/03/2026 | AluguelAluguel | Imobiliária Centro | 3/3 | ${reais(3333)} | Vencida | ×Pagar`,
    ]);
  expect(await fin.tabela('Contas a pagar').locator('tfoot').innerText()).toContain(reais(10000));
  await fotografar(pagina, 'financeiro-pagar');

  // Paying: no change block even for cash. The dialog opens on its first field, "Forma", and Enter
  // there confirms it as the button does.
  const pagar = async (parcela: string, forma: string, comEnter = false) => {
    await fin.linha('Contas a pagar', parcela).getByRole('button', {name: 'Pagar'}).click();
    const d = fin.dialogo('Pagar · Aluguel');
    const campo = lista(d, 'Forma');
    await expect.poll(() => campo.evaluate((e) => e === document.activeElement)).toBe(true);
    expect(await d.campo('Valor recebido em dinheiro').count()).toBe(0);
    await campo.selectOption({label: forma});
    if (comEnter) await campo.press('Enter');
    else await d.botaoRodape(`Confirmar ${reais(3334)}`).click();
    await d.raiz.waitFor({state: 'detached'});
  };
  await pagar('1/3', 'PIX', true);
  await expect.poll(() => fin.linhas('Contas a pagar').then((l) => l.length)).toBe(2);

  // "Todas" with no end date: paid this month up to today, or unpaid and due in it.
  await fin.situacao('Todas').click();
  await expect
    .poll(() => fin.linhas('Contas a pagar'))
    .toEqual([
      `31/01/2026 | AluguelAluguel | Imobiliária Centro | 1/3 | ${reais(3334)} | Paga ${br(hoje)} · PIX | Estornar`,
    ]);
  await fin.botao('Estornar').click();
  await fin.texto('Nada aqui.').waitFor();
  await fin.situacao('Em aberto').click();
  await expect.poll(() => fin.linhas('Contas a pagar').then((l) => l.length)).toBe(3);
  await pagar('1/3', 'Cartão de débito');
  const contas = await ponte.chamar('pagar_listar', {
    f: {situacao: 'todas', inicio: '2026-01-01', fim: hoje},
  });
  expect(contas.map((c) => [c.parcela, c.valor, c.pago_em, c.forma_nome])).toEqual([
    ['2/3', 3333, null, null],
    ['3/3', 3333, null, null],
    ['1/3', 3334, hoje, 'Cartão de débito'],
  ]);

  await fin
    .linha('Contas a pagar', '3/3')
    .getByRole('button', {name: 'Excluir Aluguel (3/3)'})
    .click();
  const confirmar = fin.dialogo('Excluir conta');
  await confirmar.texto('Excluir "Aluguel (3/3)"?').waitFor();
  await confirmar.botao('Excluir').click();
  await confirmar.raiz.waitFor({state: 'detached'});
  await expect
    .poll(() => fin.linhas('Contas a pagar').then((l) => l.map((x) => x.split(' | ')[3])))
    .toEqual(['2/3']);
});

test('payment methods: renamed, a name refused, deactivated, a new one', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await ponte.chamar('pagar_criar', {
    x: {
      descricao: 'Internet',
      categoria: '',
      fornecedor_id: null,
      valor: 9990,
      parcelas: 1,
      primeiro_vencimento: hojeLoja(),
      observacao: '',
    },
  });
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  const fin = await ModeloFinanceiro.abrir(principal);
  await fin.escolher('Formas de pagamento');
  const tabela = fin.tabela('Formas de pagamento');
  await tabela.waitFor();
  const linha = (i: number) => tabela.locator('tbody tr').nth(i);
  const nomes = () =>
    tabela
      .getByLabel('Nome', {exact: true})
      .evaluateAll((es) => es.map((e) => (e as HTMLInputElement).value));
  expect(await nomes()).toEqual(['Dinheiro', 'PIX', 'Cartão de débito', 'Cartão de crédito']);
  expect(await tabela.getByRole('button', {name: 'Salvar'}).count()).toBe(0);

  // An unsaved fee on one row survives the save of another.
  await linha(2).getByLabel('Taxa (%)').fill('1.5');
  await linha(1).getByLabel('Nome').fill('Pix QR');
  await linha(1).getByRole('button', {name: 'Salvar'}).click();
  await expect.poll(() => linha(1).getByRole('button', {name: 'Salvar'}).count()).toBe(0);
  // The row says it was saved where its button stood.
  expect(await linha(1).getByRole('status').textContent()).toBe('Salva');
  expect(await linha(2).getByLabel('Taxa (%)').inputValue()).toBe('1.5');
  // Enter in the fee saves its row, as "Salvar" does, and says so; the focus stays in the field.
  await linha(2).getByLabel('Taxa (%)').press('Enter');
  await expect.poll(() => tabela.getByRole('button', {name: 'Salvar'}).count()).toBe(0);
  await expect.poll(() => linha(2).getByRole('status').textContent()).toBe('Salva');
  expect(await linha(1).getByRole('status').count()).toBe(0);
  expect(
    await linha(2)
      .getByLabel('Taxa (%)')
      .evaluate((e) => e === document.activeElement),
  ).toBe(true);

  // A name taken by another method (any case) is refused; the row keeps the edit.
  await linha(3).getByLabel('Nome').fill('dinheiro');
  await linha(3).getByRole('button', {name: 'Salvar'}).click();
  await expect.poll(() => fin.erro.textContent()).toBe('Já existe uma forma com esse nome.');
  expect(await linha(3).getByLabel('Nome').inputValue()).toBe('dinheiro');
  await linha(3).getByLabel('Nome').fill('Cartão de crédito');
  await expect.poll(() => linha(3).getByRole('button', {name: 'Salvar'}).count()).toBe(0);

  await linha(1).getByLabel('Ativa').uncheck();
  await linha(1).getByRole('button', {name: 'Salvar'}).click();
  await expect.poll(() => tabela.getByRole('button', {name: 'Salvar'}).count()).toBe(0);
  await fin.botao('+ Nova forma').click();
  await expect.poll(() => nomes()).toHaveLength(5);
  // The button, disabled while its call ran, has the focus back: Enter adds another.
  await expect
    .poll(() => fin.botao('+ Nova forma').evaluate((e) => e === document.activeElement))
    .toBe(true);
  await fotografar(pagina, 'financeiro-formas');
  expect(await ponte.chamar('formas_todas')).toEqual([
    {id: 1, nome: 'Dinheiro', taxa_pct: 0, ativo: true},
    {id: 2, nome: 'Pix QR', taxa_pct: 0, ativo: false},
    {id: 3, nome: 'Cartão de débito', taxa_pct: 1.5, ativo: true},
    {id: 4, nome: 'Cartão de crédito', taxa_pct: 0, ativo: true},
    {id: 5, nome: 'Nova forma 5', taxa_pct: 0, ativo: true},
  ]);

  // A deactivated method is no longer offered for paying.
  await fin.escolher('Contas a pagar');
  await fin.linha('Contas a pagar', 'Internet').getByRole('button', {name: 'Pagar'}).click();
  const forma = lista(fin.dialogo('Pagar · Internet'), 'Forma');
  await expect
    .poll(() => forma.locator('option').allInnerTexts())
    .toEqual(['Dinheiro', 'Cartão de débito', 'Cartão de crédito', 'Nova forma 5']);
});

test('an attendant sees the cash day and receivables only, and may not delete a supply', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const hoje = hojeLoja();
  await ponte.criarUsuario('Beto Balcão', 'beto', 'atendente');
  await ponte.chamar('caixa_movimento', {
    data: hoje,
    tipo: 'suprimento',
    valor: 5000,
    descricao: 'Troco inicial',
  });
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('beto', 'senha123');
  const fin = await ModeloFinanceiro.abrir(principal);
  await fin.tabela('Movimentos do dia').waitFor();
  expect(await fin.abas()).toEqual(['Caixa do dia', 'A receber']);
  const [suprimento] = await fin.linhas('Movimentos do dia');
  expect(suprimento.replace(/^\d\d:\d\d \| /, '')).toBe(
    `Suprimento: Troco inicial | Dinheiro | ${reais(5000)} | `,
  );
  await fin.botao('− Sangria').click();
  const dialogo = fin.dialogo('Sangria (dinheiro retirado da gaveta)');
  await ModeloFinanceiro.dinheiro(dialogo.campo('Valor'), 2000);
  await dialogo.botao('Lançar').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  await expect.poll(() => fin.cartao('Dinheiro na gaveta')).toBe(reais(3000));
  expect(await fin.tabela('Movimentos do dia').getByRole('button').count()).toBe(0);
  await fin.escolher('A receber');
  await fin.texto('Nada aqui.').waitFor();
});
