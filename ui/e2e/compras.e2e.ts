import {type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {TAMANHOS, esperarCalma} from './apoio/medidas';
import {LONGOS, entrarComNomesLongos, medirNomes} from './apoio/nomesLongos';
import {ModeloCompras} from './modelos/ModeloCompras';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {ModeloFinanceiro} from './modelos/ModeloFinanceiro';
import {ModeloEstoque, aguardar, lerTexto, linhasTabela, produto} from './modelos/ModeloEstoque';
import {botoesRodape} from './modelos/ModeloTela';

/** Two products below their minimum: 4 batteries and 2 screens suggested. */
async function semearProdutos(ponte: Ponte) {
  await ponte.primeiroUso();
  await ponte.chamar('catalogo_salvar', {
    x: produto('Bateria B', {
      codigo_barras: '555',
      estoque_minimo: 5,
      estoque_inicial: 1,
      custo_medio: 2000,
    }),
  });
  await ponte.chamar('catalogo_salvar', {
    x: produto('Tela T', {estoque_minimo: 2, custo_medio: 10000}),
  });
}

async function entrar(ponte: Ponte, pagina: ModeloCompras['pagina']) {
  return (await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')).entrar('admin', 'admin123');
}

/** The products seeded, the administrator in, and a new order's dialog open. */
async function novoPedido(ponte: Ponte, pagina: ModeloCompras['pagina']) {
  await semearProdutos(ponte);
  const principal = await entrar(ponte, pagina);
  const tela = new ModeloCompras(pagina);
  await principal.ir('Compras');
  await tela.botao('+ Novo pedido').click();
  return {principal, tela, pedido: tela.pedido('Novo pedido de compra')};
}

const contasDaCompra = async (ponte: Ponte) =>
  (
    await ponte.chamar('pagar_listar', {
      f: {situacao: 'todas', inicio: '2000-01-01', fim: '2099-12-31'},
    })
  ).filter((c) => c.descricao.startsWith('Compra nº'));

test('a supplier saved; the suggestion ordered, sent and received in two deliveries with a payable', async ({
  ponte,
  pagina,
}) => {
  await semearProdutos(ponte);
  const principal = await entrar(ponte, pagina);
  const tela = new ModeloCompras(pagina);
  const estoque = new ModeloEstoque(pagina);

  await principal.ir('Fornecedores');
  await tela.texto('Nenhum fornecedor cadastrado.').waitFor();
  await aguardar(() =>
    estoque.busca('Nome, contato ou CNPJ').evaluate((e) => e === document.activeElement),
  ).toBe(true);
  await tela.botao('+ Novo fornecedor').click();
  let form = tela.dialogo('Novo fornecedor');
  await form.preencher({'Nome *': 'Distribuidora Peças', 'CNPJ ou CPF': '11111111111111'});
  await form.preencher({'Pessoa de contato': 'Rui', Telefone: '11987654321'});
  expect(await form.campo('Telefone').inputValue()).toBe('(11) 9 8765-4321');
  await form.botao('Salvar').click();
  await aguardar(() => form.erro.textContent()).toBe('CNPJ ou CPF inválido. Confira os números.');
  expect(await ponte.chamar('fornecedores_listar', {busca: ''})).toEqual([]);
  await form.campo('CNPJ ou CPF').fill('11222333000181');
  expect(await form.campo('CNPJ ou CPF').inputValue()).toBe('11.222.333/0001-81');
  await fotografar(pagina, 'fornecedores-novo');
  await form.botao('Salvar').click();
  await form.raiz.waitFor({state: 'detached'});
  expect(await linhasTabela(tela.tabela('Fornecedores'))).toEqual([
    'Distribuidora Peças11.222.333/0001-81 | Rui | (11) 9 8765-4321 | — | 0',
  ]);
  await fotografar(pagina, 'fornecedores');

  // From the stock's suggestion to a new order with it.
  await principal.ir('Estoque');
  await estoque.aba('Sugestão de compra').click();
  await tela.botao('Ir para Compras').click();
  await tela.titulo('Compras').waitFor();
  await tela.texto('Nenhum pedido.').waitFor();
  await tela.botao('+ Novo pedido').click();
  let pedido = tela.pedido('Novo pedido de compra');
  // The dialog opens with its first field focused, not the page behind it.
  await aguardar(() =>
    pedido.raiz
      .getByLabel('Fornecedor', {exact: true})
      .evaluate((e) => e === document.activeElement),
  ).toBe(true);
  await pedido.botao('Adicionar sugestão (abaixo do mínimo)').click();
  const itens = tela.tabela('Itens do pedido', pedido);
  await itens.waitFor();
  await pedido.botao('Adicionar sugestão (abaixo do mínimo)').click();
  await aguardar(async () => (await linhasTabela(itens)).map((l) => l.split(' | ')[0])).toEqual([
    'Bateria B',
    'Tela T',
  ]);
  expect(await pedido.campo('Qtd: Bateria B').inputValue()).toBe('4');
  expect(await pedido.campo('Qtd: Tela T').inputValue()).toBe('2');
  await pedido.raiz
    .getByLabel('Fornecedor', {exact: true})
    .selectOption({label: 'Distribuidora Peças'});
  await pedido.campo('Custo unit.: Bateria B').fill('3000');
  await pedido.campo('Frete').fill('1000');
  await pedido.campo('Desconto').fill('500');
  expect(await lerTexto(pedido.raiz.getByLabel('Total do pedido'))).toBe('R$ 325,00');
  await fotografar(pagina, 'compras-pedido-novo');
  await pedido.botao('Salvar e marcar enviado').click();
  pedido = tela.pedido('Pedido de compra nº 1');
  await aguardar(() => pedido.ok.textContent()).toBe('Pedido marcado como enviado ao fornecedor.');
  expect(await tela.situacao(pedido).textContent()).toBe('Enviado');
  expect(await botoesRodape(pedido)).toEqual([
    'Cancelar pedido',
    'Fechar',
    'Salvar',
    'Receber mercadoria',
  ]);

  // First delivery: part of the batteries, all screens, with a payable in three instalments.
  await pedido.botao('Receber mercadoria').click();
  let receber = tela.dialogo('Receber pedido nº 1');
  const valor = receber.campo('Valor a pagar');
  expect(await valor.inputValue()).toBe('325,00');
  await receber.texto('Inclui frete e desconto do pedido.').waitFor();
  const bateria = receber.campo('Chegou agora: Bateria B');
  await bateria.fill('9');
  await aguardar(() => bateria.inputValue()).toBe('4');
  await bateria.fill('2');
  await aguardar(() => valor.inputValue()).toBe('265,00');
  await receber.campo('Nº da nota fiscal do fornecedor').fill('4521');
  // One instalment is the value and the date in the fields: nothing more to preview.
  expect(await receber.raiz.getByText(/× de/).count()).toBe(0);
  // A slip of the keyboard is refused with its reason: nothing received, no 60 payables.
  const recusa = 'Número de parcelas deve ficar entre 1 e 60.';
  await receber.campo('Parcelas').fill('215012027');
  await receber.texto(recusa).waitFor();
  expect(await receber.raiz.getByText(/× de/).count()).toBe(0);
  await receber.botao('Confirmar recebimento').click();
  await aguardar(() => receber.erro.textContent()).toBe(recusa);
  expect(await receber.campo('Parcelas').inputValue()).toBe('215012027');
  expect(await contasDaCompra(ponte)).toEqual([]);
  expect(await tela.situacao(pedido).textContent()).toBe('Enviado');
  // The bill of the invoice differs from what arrived: R$ 745,00 in three, whose centavo left
  // over goes to the first instalment, in the preview as in the payables made.
  await receber.campo('Parcelas').fill('3');
  // A year of five digits, which a date field can hold, is refused under the fields: no plan.
  await receber.campo('1º vencimento').evaluate((e: HTMLInputElement) => {
    e.value = '12027-01-31';
    e.dispatchEvent(new Event('input', {bubbles: true}));
  });
  await receber.texto('Data inválida: 12027-01-31').waitFor();
  expect(await receber.raiz.getByText(/× de/).count()).toBe(0);
  // The field itself refuses it too (past its last day): the form is not sent.
  expect(
    await receber
      .campo('1º vencimento')
      .evaluate((e: HTMLInputElement) => e.validity.rangeOverflow),
  ).toBe(true);
  await receber.botao('Confirmar recebimento').click();
  expect(await contasDaCompra(ponte)).toEqual([]);
  await receber.campo('1º vencimento').fill('2027-01-31');
  await valor.fill('74500');
  const previa = '1× de R$\u00a0248,34 e 2× de R$\u00a0248,33, a última em 31/03/2027.';
  await receber.texto(previa).waitFor();
  await fotografar(pagina, 'compras-receber');
  await receber.botao('Confirmar recebimento').click();
  await receber.raiz.waitFor({state: 'detached'});
  await aguardar(() => pedido.ok.textContent()).toBe(
    'Recebimento registrado. Estoque e custo médio atualizados.',
  );
  expect(await tela.situacao(pedido).textContent()).toBe('Recebido em parte');
  expect(await pedido.raiz.getByText(/^Situação:/).textContent()).toMatch(/ · NF 4521$/);
  expect(await linhasTabela(tela.tabela('Itens do pedido', pedido))).toEqual([
    'Bateria B | 4 | 2 | R$ 30,00 | R$ 120,00',
    'Tela T | 2 | 2 | R$ 100,00 | R$ 200,00',
  ]);
  const contas = await contasDaCompra(ponte);
  expect(contas.map((c) => [c.descricao, c.vencimento]).sort()).toEqual([
    ['Compra nº 1 - Distribuidora Peças - NF 4521', '2027-01-31'],
    ['Compra nº 1 - Distribuidora Peças - NF 4521', '2027-02-28'],
    ['Compra nº 1 - Distribuidora Peças - NF 4521', '2027-03-31'],
  ]);
  expect(contas.reduce((s, c) => s + c.valor, 0)).toBe(74500);
  await fotografar(pagina, 'compras-pedido-parcial');
  await pedido.botaoRodape('Fechar').click();
  const linhaPedido = tela.tabela('Pedidos de compra').locator('tbody tr');
  await aguardar(async () => (await linhasTabela(tela.tabela('Pedidos de compra')))[0]).toMatch(
    /^1 \| Distribuidora Peças \| \d\d\/\d\d\/\d{4} \| — \| Recebido em parte \| 4521 \| R\$ 325,00$/,
  );
  // The payables listed are the instalments the preview announced.
  const financeiro = await ModeloFinanceiro.abrir(principal);
  await financeiro.escolher('Contas a pagar');
  await aguardar(async () =>
    (await financeiro.linhas('Contas a pagar')).map((l) => l.split(' | ').slice(3, 5).join(' ')),
  ).toEqual(['1/3 R$\u00a0248,34', '2/3 R$\u00a0248,33', '3/3 R$\u00a0248,33']);

  const custoMedio = async () => {
    await principal.ir('Estoque');
    const linhas = await linhasTabela(estoque.tabela('Saldos'));
    return linhas.map((l) => l.split(' | ').slice(0, 6).join(' | '));
  };
  expect(await custoMedio()).toEqual([
    'Bateria B555 | 3 | — | 3 un ⚠ | 5 | R$ 26,67',
    'Tela T | 2 | — | 2 un | 2 | R$ 100,00',
  ]);

  // Second delivery: the rest, without a payable.
  await principal.ir('Compras');
  await linhaPedido.first().click();
  pedido = tela.pedido('Pedido de compra nº 1');
  await pedido.botao('Receber mercadoria').click();
  receber = tela.dialogo('Receber pedido nº 1');
  expect(await linhasTabela(tela.tabela('Itens a receber', receber))).toEqual([
    'Bateria B | 4 | 2 | Chegou agora: Bateria B',
  ]);
  expect(await receber.campo('Chegou agora: Bateria B').inputValue()).toBe('2');
  expect(await receber.campo('Valor a pagar').inputValue()).toBe('60,00');
  expect(await receber.texto('Inclui frete e desconto do pedido.').count()).toBe(0);
  await receber.raiz.getByRole('checkbox', {name: 'Lançar em contas a pagar'}).uncheck();
  expect(await receber.campo('Valor a pagar').count()).toBe(0);
  await receber.botao('Confirmar recebimento').click();
  await receber.raiz.waitFor({state: 'detached'});
  await aguardar(() => tela.situacao(pedido).textContent()).toBe('Recebido');
  expect(await botoesRodape(pedido)).toEqual(['Fechar']);
  expect(await pedido.raiz.getByLabel('Fornecedor', {exact: true}).isDisabled()).toBe(true);
  expect(await contasDaCompra(ponte)).toHaveLength(3);
  await fotografar(pagina, 'compras-pedido-recebido');
  await pedido.botaoRodape('Fechar').click();
  expect(await custoMedio()).toEqual([
    'Bateria B555 | 5 | — | 5 un | 5 | R$ 28,00',
    'Tela T | 2 | — | 2 un | 2 | R$ 100,00',
  ]);
});

test('an order needs a supplier to be received; a refused save, a supplier made on the spot, a cancellation', async ({
  ponte,
  pagina,
}) => {
  const {principal, tela, pedido} = await novoPedido(ponte, pagina);
  await pedido.texto('Busque um produto acima para adicionar.').waitFor();
  expect(await botoesRodape(pedido)).toEqual(['Fechar', 'Salvar', 'Salvar e marcar enviado']);

  // By barcode with Enter, then by name from the drop-down; the same product again adds to its line.
  await tela.lerCodigo(pedido, '555');
  await pedido.campo('Qtd: Bateria B').waitFor();
  expect(await tela.seletor(pedido).inputValue()).toBe('');
  await tela.seletor(pedido).fill('tela');
  const opcao = pedido.raiz.getByRole('option').filter({hasText: 'Tela T'});
  expect(await lerTexto(opcao)).toBe('Tela Testoque 0 · mín. 2 · custo R$ 100,00');
  await fotografar(pagina, 'compras-seletor');
  await opcao.click();
  await tela.lerCodigo(pedido, '555');
  await aguardar(() => pedido.campo('Qtd: Bateria B').inputValue()).toBe('2');
  expect(await pedido.campo('Qtd: Tela T').inputValue()).toBe('1');

  await pedido.botao('Receber mercadoria').click();
  await aguardar(() => pedido.erro.textContent()).toBe('Escolha o fornecedor.');
  expect(await tela.dialogo('Receber pedido nº 1').raiz.count()).toBe(0);

  await pedido.botao('+ Novo').click();
  const form = tela.dialogo('Novo fornecedor');
  await form.campo('Nome *').fill('Fornecedor Rápido');
  await form.botao('Salvar').click();
  await form.raiz.waitFor({state: 'detached'});
  const fornecedor = pedido.raiz.getByLabel('Fornecedor', {exact: true});
  await aguardar(async () => (await fornecedor.locator('option:checked').textContent()) ?? '').toBe(
    'Fornecedor Rápido',
  );
  // The clerk goes on to the field after the supplier, not to the page behind.
  await aguardar(() =>
    pedido.campo('Previsão de entrega').evaluate((e) => e === document.activeElement),
  ).toBe(true);

  await pedido.campo('Desconto').fill('90000');
  await pedido.botao('Salvar').click();
  await aguardar(() => pedido.erro.textContent()).toBe('O desconto é maior que o valor do pedido.');
  await pedido.campo('Desconto').fill('0');
  await pedido.botao('Salvar').click();
  const salvo = tela.pedido('Pedido de compra nº 1');
  await aguardar(() => salvo.ok.textContent()).toBe('Pedido salvo.');
  expect(await tela.situacao(salvo).textContent()).toBe('Rascunho');

  await salvo.botao('Cancelar pedido').click();
  const confirmar = tela.dialogo('Cancelar pedido');
  await confirmar.texto('Cancelar o pedido nº 1? Ele continua na lista como cancelado.').waitFor();
  await confirmar.botao('Cancelar pedido').click();
  await aguardar(() => tela.situacao(salvo).textContent()).toBe('Cancelado');
  expect(await botoesRodape(salvo)).toEqual(['Fechar']);
  await salvo.botaoRodape('Fechar').click();
  await tela.aba('Cancelados').click();
  await aguardar(async () => (await linhasTabela(tela.tabela('Pedidos de compra'))).length).toBe(1);
  await tela.aba('Recebidos').click();
  await tela.texto('Nenhum pedido.').waitFor();
  await tela.aba('Todos').click();
  await tela.tabela('Pedidos de compra').getByText('Cancelado', {exact: true}).waitFor();
  await fotografar(pagina, 'compras');

  // A supplier with orders is kept; the refusal stays in the confirmation.
  await principal.ir('Fornecedores');
  await pagina.getByRole('row').filter({hasText: 'Fornecedor Rápido'}).click();
  await tela.dialogo('Fornecedor Rápido').botao('Excluir').click();
  const excluir = tela.dialogo('Excluir fornecedor');
  await excluir.texto('Excluir Fornecedor Rápido?').waitFor();
  await excluir.botao('Excluir').click();
  await aguardar(() => excluir.erro.textContent()).toBe(
    'Este fornecedor tem compras registradas e não pode ser excluído.',
  );
});

test('in the product picker Enter takes the product highlighted, or the first found', async ({
  ponte,
  pagina,
}) => {
  const {tela, pedido} = await novoPedido(ponte, pagina);
  const seletor = tela.seletor(pedido);
  const opcoes = pedido.raiz
    .getByRole('listbox', {name: 'Produtos encontrados'})
    .getByRole('option');

  // "t" finds both, the one whose name starts with it first: Enter takes it.
  await seletor.fill('t');
  await aguardar(() => opcoes.allInnerTexts()).toHaveLength(2);
  expect((await opcoes.allInnerTexts()).map((t) => t.split('\n')[0])).toEqual([
    'Tela T',
    'Bateria B',
  ]);
  await seletor.press('Enter');
  await pedido.campo('Qtd: Tela T').waitFor();
  expect(await seletor.inputValue()).toBe('');
  expect(await opcoes.count()).toBe(0);

  // Down, Down: the second; Enter takes it.
  await seletor.fill('t');
  await aguardar(() => opcoes.count()).toBe(2);
  await seletor.press('ArrowDown');
  await seletor.press('ArrowDown');
  const destacada = pedido.raiz
    .getByRole('listbox', {name: 'Produtos encontrados'})
    .getByRole('option', {selected: true});
  expect(await destacada.innerText()).toMatch(/^Bateria B/);
  await seletor.press('Enter');
  await pedido.campo('Qtd: Bateria B').waitFor();
  expect(await pedido.campo('Qtd: Tela T').inputValue()).toBe('1');

  // Escape closes the list only; Down opens it again.
  await seletor.fill('bat');
  await aguardar(() => opcoes.count()).toBe(1);
  await seletor.press('Escape');
  await aguardar(() => opcoes.count()).toBe(0);
  expect(await pedido.raiz.isVisible()).toBe(true);
  await seletor.press('ArrowDown');
  await aguardar(() => opcoes.count()).toBe(1);
  await seletor.press('Enter');
  await aguardar(() => pedido.campo('Qtd: Bateria B').inputValue()).toBe('2');

  // A text that finds nothing adds nothing and stays.
  await seletor.fill('xyz');
  await seletor.press('Enter');
  await pagina.waitForTimeout(400);
  expect(await seletor.inputValue()).toBe('xyz');
  expect(await linhasTabela(tela.tabela('Itens do pedido', pedido))).toHaveLength(2);
});

test('the purchases, an order’s items being edited, received and receiving, and the suppliers show long names whole at both sizes', async ({
  ponte,
  pagina,
}) => {
  const principal = await entrarComNomesLongos(ponte, pagina);
  const tela = new ModeloCompras(pagina);
  const falhas: string[] = [];
  const pedidos = () => tela.tabela('Pedidos de compra');
  const dialogo = () => pagina.getByRole('dialog').last();
  const abrirPedido = (situacao: string) => async () => {
    await pedidos().locator('tbody tr').filter({hasText: situacao}).first().click();
    await dialogo().getByRole('table').waitFor();
  };
  const fechar = async () => {
    await pagina.keyboard.press('Escape');
    await esperarCalma(pagina);
  };

  // In a narrow window the date and the invoice stand under the number and the situation.
  falhas.push(
    ...(await medirNomes(pagina, 'compras', 'Pedidos de compra', [2], LONGOS.fornecedores, () =>
      principal.ir('Compras'),
    )),
  );
  await pagina.setViewportSize(TAMANHOS[0]);
  const recebida = pedidos().locator('tbody tr').filter({hasText: 'Recebido em parte'});
  expect(await recebida.locator('td:first-child').innerText()).toMatch(
    /^\d+\n\d{2}\/\d{2}\/\d{4}$/,
  );
  expect(await recebida.locator('td').nth(4).innerText()).toMatch(
    /^Recebido em parte\nNF 000\.123\.452$/,
  );
  await pagina.setViewportSize(TAMANHOS[1]);
  expect(await pedidos().locator('thead th').allInnerTexts()).toEqual([
    'Nº',
    'FORNECEDOR',
    'DATA',
    'PREVISÃO',
    'SITUAÇÃO',
    'NF',
    'TOTAL',
  ]);

  for (const [vista, situacao] of [
    ['pedido-rascunho', 'Rascunho'],
    ['pedido-parcial', 'Recebido em parte'],
  ]) {
    falhas.push(
      ...(await medirNomes(
        pagina,
        vista,
        'Itens do pedido',
        [1],
        LONGOS.produtos,
        abrirPedido(situacao),
        dialogo,
      )),
    );
    // The supplier's whole name in its field, the date beside it.
    const fornecedor = dialogo().getByLabel('Fornecedor', {exact: true});
    expect(
      await fornecedor.evaluate((s: HTMLSelectElement) => s.scrollWidth <= s.clientWidth),
    ).toBe(true);
    if (situacao === 'Rascunho') await fechar();
  }
  falhas.push(
    ...(await medirNomes(
      pagina,
      'receber',
      'Itens a receber',
      [1],
      // The battery came whole in the first delivery.
      LONGOS.produtos.filter((p) => p !== LONGOS.produtos[1]),
      async () => {
        await dialogo().getByRole('button', {name: 'Receber mercadoria'}).click();
        await dialogo().getByRole('table', {name: 'Itens a receber'}).waitFor();
      },
      dialogo,
    )),
  );
  await fechar();
  await fechar();

  // In a narrow window the count of purchases stands under the name.
  falhas.push(
    ...(await medirNomes(pagina, 'fornecedores', 'Fornecedores', [1], LONGOS.fornecedores, () =>
      principal.ir('Fornecedores'),
    )),
  );
  await pagina.setViewportSize(TAMANHOS[0]);
  const distribuidora = tela
    .tabela('Fornecedores')
    .locator('tbody tr')
    .filter({hasText: LONGOS.fornecedores[0]});
  expect(await distribuidora.locator('td:first-child').innerText()).toMatch(/\n2 compras$/);
  expect(falhas).toEqual([]);
});
