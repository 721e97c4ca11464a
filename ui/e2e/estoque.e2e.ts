import {type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {ModeloEstoque, aguardar, lerTexto, linhasTabela, produto} from './modelos/ModeloEstoque';
import {botoesRodape} from './modelos/ModeloTela';

async function entrar(
  ponte: Ponte,
  pagina: ModeloEstoque['pagina'],
  login = 'admin',
  senha = 'admin123',
) {
  const entrada = await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar');
  return entrada.entrar(login, senha);
}

test('a product with opening stock, adjusted, counted with a difference and the count closed', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const principal = await entrar(ponte, pagina);
  const tela = new ModeloEstoque(pagina);
  await principal.ir('Catálogo');
  await tela.texto('Nenhum item encontrado.').waitFor();
  const focado = (l: ReturnType<typeof tela.busca>) =>
    aguardar(() => l.evaluate((e) => e === document.activeElement)).toBe(true);
  await focado(tela.busca('Nome, categoria ou código de barras (pode usar o leitor)'));

  await tela.botao('+ Novo produto').click();
  let dialogo = tela.dialogo('Novo produto');
  await dialogo.preencher({'Nome *': 'Tela compatível X', Categoria: 'Telas'});
  await dialogo.campo('Preço de venda').fill('15000');
  await dialogo.campo('Custo médio').fill('8000');
  await dialogo.texto('Margem 47%. Recalculado a cada compra recebida.').waitFor();
  await dialogo.preencher({
    'Código de barras': '7891000',
    Unidade: 'pc',
    'Estoque mínimo': '5',
    'Estoque inicial': '3',
  });
  expect(await dialogo.campo('Unidade').inputValue()).toBe('PC');
  await fotografar(pagina, 'catalogo-novo-produto');
  await dialogo.botao('Salvar').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  expect(await linhasTabela(tela.tabela('Catálogo'))).toEqual([
    'Tela compatível X Produto | Telas | 7891000 | R$ 150,00 | R$ 80,00 | 3 pc ⚠',
  ]);
  expect(
    await tela.linha('Catálogo', 'Tela').locator('td:last-child span[title]').getAttribute('title'),
  ).toBe('Físico 3 · reservado 0 · mínimo 5');

  // A barcode read opens the item at once.
  await tela.lerCodigo('Nome, categoria ou código de barras (pode usar o leitor)', '7891000');
  dialogo = tela.dialogo('Tela compatível X');
  expect(await dialogo.campo('Saldo atual').inputValue()).toBe('3');
  // A second product with the same code is refused with the core's text.
  await dialogo.botao('Cancelar').click();
  await tela.botao('+ Novo produto').click();
  dialogo = tela.dialogo('Novo produto');
  await dialogo.preencher({'Nome *': 'Outra tela', 'Código de barras': '7891000'});
  await dialogo.botao('Salvar').click();
  await aguardar(() => dialogo.erro.textContent()).toBe(
    'Este código de barras já está no item "Tela compatível X".',
  );
  await dialogo.botao('Cancelar').click();

  // An item with movements cannot be deleted; a new service can.
  await tela.linha('Catálogo', 'Tela compatível X').click();
  dialogo = tela.dialogo('Tela compatível X');
  await dialogo.botao('Excluir').click();
  let confirmacao = tela.dialogo('Excluir item');
  await confirmacao.botao('Excluir').click();
  await aguardar(() => confirmacao.erro.textContent()).toBe(
    'Este item já tem movimentos de estoque ou compras. Desative-o em vez de excluir.',
  );
  await confirmacao.botao('Voltar').click();
  // As a service it loses stock control, and back as a product it stays off.
  await dialogo.raiz.getByRole('tab', {name: 'Serviço'}).click();
  expect(await dialogo.campo('Custo médio').count()).toBe(0);
  await dialogo.raiz.getByRole('tab', {name: 'Produto'}).click();
  expect(await dialogo.raiz.getByRole('checkbox', {name: /^Controla estoque/}).isChecked()).toBe(
    false,
  );
  expect(await dialogo.campo('Estoque mínimo').count()).toBe(0);
  await dialogo.botao('Cancelar').click();
  await tela.botao('+ Novo serviço').click();
  dialogo = tela.dialogo('Novo serviço');
  expect(await dialogo.campo('Nome *').getAttribute('placeholder')).toBe('Ex.: Troca de tela');
  await dialogo.campo('Nome *').fill('Troca de tela');
  await dialogo.campo('Preço de venda').fill('20000');
  await dialogo.botao('Salvar').click();
  await tela.busca('Nome, categoria ou código de barras (pode usar o leitor)').fill('');
  await aguardar(() => linhasTabela(tela.tabela('Catálogo'))).toEqual([
    'Tela compatível X Produto | Telas | 7891000 | R$ 150,00 | R$ 80,00 | 3 pc ⚠',
    'Troca de tela Serviço | — | — | R$ 200,00 | — | —',
  ]);
  await fotografar(pagina, 'catalogo');
  await tela.linha('Catálogo', 'Troca de tela').click();
  await tela.dialogo('Troca de tela').botao('Excluir').click();
  confirmacao = tela.dialogo('Excluir item');
  await confirmacao
    .texto(
      'Excluir "Troca de tela"? Itens que já tiveram movimento ou compra não podem ser excluídos; nesse caso, desative.',
    )
    .waitFor();
  await confirmacao.botao('Excluir').click();
  await tela.linha('Catálogo', 'Troca de tela').waitFor({state: 'detached'});
  expect(await pagina.getByRole('dialog').count()).toBe(0);

  await principal.ir('Estoque');
  await aguardar(() => lerTexto(tela.cartao('Valor do estoque (custo)'))).toBe('R$ 240,00');
  expect(await tela.cartao('Abaixo do mínimo').textContent()).toBe('1');
  expect(await linhasTabela(tela.tabela('Saldos'))).toEqual([
    'Tela compatível X7891000 | 3 | — | 3 pc ⚠ | 5 | R$ 80,00 | R$ 240,00 | MovimentosAjustar',
  ]);

  await tela.linha('Saldos', 'Tela').getByRole('button', {name: 'Ajustar'}).click();
  dialogo = tela.dialogo('Ajustar estoque: Tela compatível X');
  const previa = dialogo.raiz.getByText(/^Saldo físico hoje/);
  await aguardar(() => previa.textContent()).toBe('Saldo físico hoje: 3. Depois do ajuste: 2.');
  await dialogo.raiz.getByRole('tab', {name: 'Somar ao estoque'}).click();
  await dialogo.campo('Quantidade').fill('4');
  expect(await previa.textContent()).toBe('Saldo físico hoje: 3. Depois do ajuste: 7.');
  await dialogo.botao('Gravar ajuste').click();
  await aguardar(() => dialogo.erro.textContent()).toBe('Informe o motivo do ajuste.');
  await dialogo.campo('Motivo *').fill('Achadas no depósito');
  await fotografar(pagina, 'estoque-ajuste');
  await dialogo.botao('Gravar ajuste').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  await aguardar(() => tela.cartao('Abaixo do mínimo').textContent()).toBe('0');
  await aguardar(() => linhasTabela(tela.tabela('Saldos'))).toEqual([
    'Tela compatível X7891000 | 7 | — | 7 pc | 5 | R$ 80,00 | R$ 560,00 | MovimentosAjustar',
  ]);

  // Taking more than there is is refused while negative stock is not allowed.
  await tela.linha('Saldos', 'Tela').getByRole('button', {name: 'Ajustar'}).click();
  dialogo = tela.dialogo('Ajustar estoque: Tela compatível X');
  await dialogo.campo('Quantidade').fill('10');
  await dialogo.campo('Motivo *').fill('Quebradas');
  await dialogo.botao('Gravar ajuste').click();
  await aguardar(() => dialogo.erro.textContent()).toMatch(/^Estoque insuficiente de /);
  await dialogo.botao('Cancelar').click();

  await tela.aba('Inventário').click();
  await tela.botao('Começar inventário').click();
  dialogo = tela.dialogo('Inventário nº 1');
  const leitor = 'Filtrar ou ler código de barras (soma 1)';
  await focado(tela.busca(leitor));
  for (let i = 0; i < 3; i++) await tela.lerCodigo(leitor, '7891000');
  const contado = dialogo.campo('Contado: Tela compatível X');
  await aguardar(() => contado.inputValue()).toBe('3');
  expect(await tela.busca(leitor).inputValue()).toBe('');
  await dialogo.texto('1 de 1 contados. Item sem contagem não é alterado.').waitFor();
  await contado.fill('5');
  expect(await linhasTabela(dialogo.raiz.getByRole('table'))).toEqual([
    'Tela compatível X | 7 |  | -2',
  ]);
  // An open count is left by its ×: its footer holds its own steps only.
  expect(await botoesRodape(dialogo)).toEqual([
    'Cancelar inventário',
    'Salvar e continuar depois',
    'Fechar e ajustar estoque',
  ]);
  await dialogo.botao('Salvar e continuar depois').click();
  await aguardar(() => dialogo.ok.textContent()).toBe('Contagem salva. Pode continuar depois.');
  await fotografar(pagina, 'estoque-inventario-contagem');
  await dialogo.raiz.getByRole('button', {name: 'Fechar', exact: true}).click();
  await dialogo.raiz.waitFor({state: 'detached'});
  // While a count is open no other one can start.
  await tela.linha('Inventários', 'Aberto').waitFor();
  expect(await tela.botao('Começar inventário').count()).toBe(0);

  await tela.linha('Inventários', 'Aberto').getByRole('button', {name: 'Contar'}).click();
  dialogo = tela.dialogo('Inventário nº 1');
  await aguardar(() => dialogo.campo('Contado: Tela compatível X').inputValue()).toBe('5');
  await dialogo.botao('Fechar e ajustar estoque').click();
  const confirmar = tela.dialogo('Fechar inventário');
  await confirmar
    .texto('O item contado terá o saldo acertado para o valor contado. Isto não pode ser desfeito.')
    .waitFor();
  await confirmar.botao('Fechar e ajustar').click();
  await aguardar(() => dialogo.ok.textContent()).toBe('Inventário fechado. 1 item ajustado.');
  // Closed: the balance at opening, the count and its difference, read-only.
  await aguardar(() => linhasTabela(dialogo.raiz.getByRole('table'))).toEqual([
    'Tela compatível X | 7 | 5 | -2',
  ]);
  expect(await botoesRodape(dialogo)).toEqual(['Fechar']);
  await fotografar(pagina, 'estoque-inventario-fechado');
  await dialogo.botaoRodape('Fechar').click();
  await tela.linha('Inventários', 'Fechado').waitFor();
  await tela.botao('Começar inventário').waitFor();
  await fotografar(pagina, 'estoque-inventario');

  // A count cancelled leaves no trace and no stock change.
  await tela.botao('Começar inventário').click();
  dialogo = tela.dialogo('Inventário nº 2');
  await dialogo.campo('Contado: Tela compatível X').fill('1');
  await dialogo.botao('Cancelar inventário').click();
  const cancelar = tela.dialogo('Cancelar inventário');
  await cancelar.texto('A contagem digitada será descartada. O estoque não muda.').waitFor();
  await cancelar.botao('Cancelar inventário').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  await aguardar(async () => (await linhasTabela(tela.tabela('Inventários'))).length).toBe(1);

  await tela.aba('Saldos').click();
  await aguardar(() => linhasTabela(tela.tabela('Saldos'))).toEqual([
    'Tela compatível X7891000 | 5 | — | 5 pc | 5 | R$ 80,00 | R$ 400,00 | MovimentosAjustar',
  ]);
  await tela.linha('Saldos', 'Tela').getByRole('button', {name: 'Movimentos'}).click();
  const movimentos = (await linhasTabela(tela.tabela('Movimentos'))).map((l) =>
    l.split(' | ').slice(1).join(' | '),
  );
  expect(movimentos).toEqual([
    'Tela compatível X | Ajuste | -2 | Inventário nº 1 | Inventário nº 1 | Ana Admin',
    'Tela compatível X | Ajuste | +4 | Ajuste manual | Achadas no depósito | Ana Admin',
    'Tela compatível X | Entrada | +3 | Ajuste manual | Estoque inicial | Ana Admin',
  ]);
  await fotografar(pagina, 'estoque-movimentos');

  // Allowing negative stock lets the same removal through; the figure turns red with its warning.
  await tela.negativo.check();
  await aguardar(() => ponte.chamar('estoque_resumo')).toMatchObject({
    permite_negativo: true,
  });
  await tela.aba('Saldos').click();
  await tela.linha('Saldos', 'Tela').getByRole('button', {name: 'Ajustar'}).click();
  dialogo = tela.dialogo('Ajustar estoque: Tela compatível X');
  await dialogo.campo('Quantidade').fill('7');
  await dialogo.campo('Motivo *').fill('Quebradas');
  await dialogo.botao('Gravar ajuste').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  const figura = tela.linha('Saldos', 'Tela').locator('.est-negativo');
  await aguardar(() => figura.textContent()).toBe('-2 pc ⚠');
  await fotografar(pagina, 'estoque-saldos');
});

test('a technician sees the catalogue and the stock without editing, adjusting or counting', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await ponte.chamar('catalogo_salvar', {
    x: produto('Bateria B', {
      codigo_barras: '555',
      estoque_minimo: 4,
      estoque_inicial: 1,
      custo_medio: 2000,
    }),
  });
  await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');
  const principal = await entrar(ponte, pagina, 'teo', 'senha123');
  const tela = new ModeloEstoque(pagina);
  await principal.ir('Catálogo');
  await tela.linha('Catálogo', 'Bateria B').waitFor();
  expect(await tela.botao('+ Novo produto').count()).toBe(0);
  expect(await tela.botao('+ Novo serviço').count()).toBe(0);
  await tela.linha('Catálogo', 'Bateria B').click();
  await tela.lerCodigo('Nome, categoria ou código de barras (pode usar o leitor)', '555');
  await tela.linha('Catálogo', 'Bateria B').waitFor();
  expect(await pagina.getByRole('dialog').count()).toBe(0);

  await principal.ir('Estoque');
  await tela.linha('Saldos', 'Bateria B').waitFor();
  expect(
    await pagina.getByRole('tablist', {name: 'Abas do estoque'}).getByRole('tab').allTextContents(),
  ).toEqual(['Saldos', 'Movimentos', 'Sugestão de compra']);
  expect(await tela.linha('Saldos', 'Bateria B').getByRole('button').allTextContents()).toEqual([
    'Movimentos',
  ]);
  expect(await tela.negativo.count()).toBe(0);
  await tela.cartao('Abaixo do mínimo').click();
  expect(await linhasTabela(tela.tabela('Sugestão de compra'))).toEqual([
    'Bateria B | 1 | 4 | — | 3 un | R$ 60,00',
  ]);
  expect(await tela.botao('Ir para Compras').count()).toBe(0);
  await fotografar(pagina, 'estoque-sugestao-tecnico');
});

test('the category suggestions answer keys and clicks, and the price typed after them is saved', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  await ponte.chamar('catalogo_salvar', {x: produto('Tela compatível X', {categoria: 'Telas'})});
  await ponte.chamar('catalogo_salvar', {x: produto('Bateria Y', {categoria: 'Baterias'})});
  const principal = await entrar(ponte, pagina);
  const tela = new ModeloEstoque(pagina);
  await principal.ir('Catálogo');
  await tela.linha('Catálogo', 'Bateria Y').waitFor();
  await tela.botao('+ Novo produto').click();
  const dialogo = tela.dialogo('Novo produto');
  const categoria = dialogo.campo('Categoria');
  const lista = dialogo.raiz.getByRole('listbox', {name: 'Categorias'});
  const opcoes = () => lista.getByRole('option').allTextContents();
  await dialogo.campo('Nome *').fill('Tela compatível Z');

  // Typing lists the categories that hold the text; the arrows and Enter take one, and that Enter
  // does not save the form.
  await categoria.pressSequentially('AS');
  await aguardar(opcoes).toEqual(['Baterias', 'Telas']);
  await categoria.press('ArrowDown');
  await categoria.press('ArrowDown');
  const escolhida = lista.getByRole('option', {selected: true});
  expect(await escolhida.textContent()).toBe('Telas');
  expect(await categoria.getAttribute('aria-activedescendant')).toBe(
    await escolhida.getAttribute('id'),
  );
  await categoria.press('Enter');
  expect(await categoria.inputValue()).toBe('Telas');
  await lista.waitFor({state: 'detached'});
  expect(await dialogo.raiz.isVisible()).toBe(true);

  // A click on a suggestion takes it; Escape closes the list and leaves the dialog open.
  await categoria.fill('');
  await categoria.pressSequentially('bat');
  await lista.getByRole('option', {name: 'Baterias'}).click();
  expect(await categoria.inputValue()).toBe('Baterias');
  await categoria.fill('Bat');
  await aguardar(opcoes).toEqual(['Baterias']);
  await categoria.press('Escape');
  await lista.waitFor({state: 'detached'});
  expect(await dialogo.raiz.isVisible()).toBe(true);

  // With the list open, a click on the price goes to the price: what is typed next is the price.
  await categoria.press('ArrowDown');
  await lista.waitFor();
  await dialogo.campo('Preço de venda').click();
  await lista.waitFor({state: 'detached'});
  await pagina.keyboard.type('1990');
  // And Tab from an open list goes on to the next field.
  await categoria.click();
  await categoria.press('ArrowDown');
  await lista.waitFor();
  await categoria.press('Tab');
  await lista.waitFor({state: 'detached'});
  expect(await dialogo.campo('Preço de venda').evaluate((e) => e === document.activeElement)).toBe(
    true,
  );
  expect(await dialogo.campo('Preço de venda').inputValue()).toBe('19,90');
  expect(await categoria.inputValue()).toBe('Bat');
  await dialogo.botao('Salvar').click();
  await dialogo.raiz.waitFor({state: 'detached'});
  const salvos = await ponte.chamar('catalogo_listar', {f: {busca: 'Tela compatível Z'}});
  expect(salvos.map((i) => [i.categoria, i.preco])).toEqual([['Bat', 1990]]);
});
