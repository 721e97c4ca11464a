import type {Cliente} from '../src/ponte';
import {maximos, maximosComandos} from '../src/ponte/comandos/gerado';
import {type Ponte, expect, fotografar, test} from './apoio/ambiente';
import {LOJA} from './apoio/lojaCheia';
import {LONGOS, entrarComNomesLongos, medirNomes} from './apoio/nomesLongos';
import {ModeloClientes} from './modelos/ModeloClientes';

const ERRO_DOCUMENTO = 'CPF ou CNPJ inválido. Confira os números.';

async function clientes(ponte: Ponte): Promise<Cliente[]> {
  return ponte.chamar('clientes_listar', {busca: ''});
}

test('clients: a person with a CPF, companies with a CNPJ and an alphanumeric one, found, shown and kept when they have devices', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const tela = await ModeloClientes.entrar(pagina, ponte, 'admin', 'admin123');
  await tela.texto('Nenhum cliente cadastrado ainda.').waitFor();
  expect(await ModeloClientes.focado(pagina.getByRole('searchbox'))).toBe(true);

  await tela.botao('+ Novo cliente').click();
  let form = tela.dialogo('Novo cliente');
  const doc = form.campo('CPF');
  expect(await ModeloClientes.focado(form.campo('Nome *'))).toBe(true);
  await form.campo('Nome *').fill('Maria Souza');
  // A whole CPF with a wrong check digit is marked as typed, and refused on save.
  await doc.pressSequentially('12345678900');
  expect(await doc.inputValue()).toBe('123.456.789-00');
  await form.texto('Número inválido').waitFor();
  expect(await doc.getAttribute('aria-invalid')).toBe('true');
  await form.botao('Salvar').click();
  await expect.poll(() => form.erro.textContent()).toBe(ERRO_DOCUMENTO);
  await fotografar(pagina, 'clientes-cpf-invalido');
  // Ten digits are not marked yet, and are refused all the same.
  await doc.fill('');
  await doc.pressSequentially('1234567890');
  expect(await form.texto('Número inválido').count()).toBe(0);
  await form.botao('Salvar').click();
  await expect.poll(() => form.erro.textContent()).toBe(ERRO_DOCUMENTO);
  await doc.fill('');
  await doc.pressSequentially('52998224725');
  expect(await form.texto('Número inválido').count()).toBe(0);

  // The WhatsApp follows the phone until it is edited apart.
  const tel = form.campo('Telefone');
  const whats = form.campo('WhatsApp');
  await tel.pressSequentially('11987654321');
  expect([await tel.inputValue(), await whats.inputValue()]).toEqual([
    '(11) 9 8765-4321',
    '(11) 9 8765-4321',
  ]);
  await whats.fill('');
  await whats.pressSequentially('1133334444');
  await tel.fill('');
  await tel.pressSequentially('11912345678');
  expect([await tel.inputValue(), await whats.inputValue()]).toEqual([
    '(11) 9 1234-5678',
    '(11) 3333-4444',
  ]);
  // The e-mail is judged by the core, whose text is shown.
  await form.campo('E-mail').fill('maria.exemplo.com.br');
  await form.botao('Salvar').click();
  await expect.poll(() => form.erro.textContent()).toBe('E-mail inválido.');
  await form.preencher({
    'E-mail': 'maria@exemplo.com.br',
    Endereço: 'Rua das Flores, 10, Centro, Campinas',
    Observações: 'Prefere contato à tarde.',
  });
  await fotografar(pagina, 'clientes-novo');
  await form.botao('Salvar').click();

  // A new client opens in its detail.
  let detalhe = tela.dialogo('Maria Souza');
  await detalhe.texto('Nenhum equipamento encontrado.').waitFor();
  const hoje = new Date().toLocaleDateString('pt-BR', {timeZone: 'America/Sao_Paulo'});
  expect(await detalhe.dados()).toEqual([
    'CPF: 529.982.247-25',
    'Telefone: (11) 9 1234-5678',
    'WhatsApp: (11) 3333-4444',
    'E-mail: maria@exemplo.com.br',
    'Endereço: Rua das Flores, 10, Centro, Campinas',
    `Cliente desde: ${hoje}`,
  ]);
  await detalhe.texto('Prefere contato à tarde.').waitFor();

  await detalhe.botao('+ Adicionar aparelho').click();
  let aparelho = tela.dialogo('Novo equipamento');
  expect(await aparelho.texto('Cliente *').count()).toBe(0);
  // The dialog opens on its first field.
  expect(await ModeloClientes.focado(aparelho.lista('Tipo'))).toBe(true);
  await aparelho.lista('Tipo').selectOption({label: 'Celular'});
  await aparelho.preencher({
    Marca: 'Samsung',
    Modelo: 'Galaxy A54',
    'Nº de série / IMEI': '356938035643809',
    'Senha ou padrão de desbloqueio': '1-4-7-8-9',
    'Acessórios deixados': 'Capinha',
  });
  await aparelho
    .texto('Guardada criptografada. Só administrador e técnico conseguem ver.')
    .waitFor();
  await fotografar(pagina, 'equipamentos-novo-do-cliente');
  await aparelho.botao('Salvar').click();
  const linhaAparelho = tela.linha(detalhe.raiz.getByRole('table'), 'Galaxy A54');
  await linhaAparelho.waitFor();
  expect(await ModeloClientes.celulas(linhaAparelho)).toEqual([
    'Celular',
    'Samsung Galaxy A54\n🔒 senha',
    '356938035643809',
    'Capinha',
    expect.stringMatching(new RegExp(`^${hoje} \\d\\d:\\d\\d$`)),
  ]);
  await fotografar(pagina, 'clientes-detalhe');

  // Editing from the detail reloads it.
  await detalhe.botao('Editar dados').click();
  form = tela.dialogo('Editar cliente');
  await form.campo('Nome *').fill('Maria Souza Lima');
  await form.botao('Salvar').click();
  detalhe = tela.dialogo('Maria Souza Lima');
  await detalhe.botaoRodape('Fechar').click();

  const tabela = tela.tabela('Clientes');
  await tela.linha(tabela, 'Maria Souza Lima').waitFor();
  expect(await ModeloClientes.celulas(tela.linha(tabela, 'Maria'))).toEqual([
    'Maria Souza Lima',
    '(11) 9 1234-5678 · (11) 3333-4444',
    '529.982.247-25',
    'maria@exemplo.com.br',
    '1',
  ]);

  // Companies: a numeric CNPJ, then an alphanumeric one typed in lower case.
  for (const [nome, digitado, mascarado] of [
    ['Tech Conserto Ltda', '11222333000181', '11.222.333/0001-81'],
    ['Nova Era Serviços', '12abc34501de35', '12.ABC.345/01DE-35'],
  ]) {
    await tela.botao('+ Novo cliente').click();
    form = tela.dialogo('Novo cliente');
    await form.raiz.getByRole('tab', {name: 'Empresa'}).click();
    // The type chosen, the name comes next: the keys go there, not to the tab.
    await expect
      .poll(() => form.campo('Nome da empresa *').evaluate((e) => e === document.activeElement))
      .toBe(true);
    await form.campo('Nome da empresa *').fill(nome);
    const cnpj = form.campo('CNPJ');
    // The last check digit one off: marked, refused.
    await cnpj.pressSequentially(digitado.slice(0, 13) + (digitado.endsWith('5') ? '6' : '2'));
    await form.texto('Número inválido').waitFor();
    await form.botao('Salvar').click();
    await expect.poll(() => form.erro.textContent()).toBe(ERRO_DOCUMENTO);
    await cnpj.fill('');
    await cnpj.pressSequentially(digitado);
    expect(await cnpj.inputValue()).toBe(mascarado);
    expect(await form.texto('Número inválido').count()).toBe(0);
    if (mascarado.includes('ABC')) await fotografar(pagina, 'clientes-cnpj-alfanumerico');
    await form.botao('Salvar').click();
    await tela.dialogo(nome).botaoRodape('Fechar').click();
  }
  expect(
    (await clientes(ponte))
      .map((c) => [c.nome, c.tipo, c.cpf_cnpj])
      .sort((a, b) => a[0].localeCompare(b[0])),
  ).toEqual([
    ['Maria Souza Lima', 'PF', '529.982.247-25'],
    ['Nova Era Serviços', 'PJ', '12.ABC.345/01DE-35'],
    ['Tech Conserto Ltda', 'PJ', '11.222.333/0001-81'],
  ]);
  // The list is read again when the client's dialog closes.
  await expect
    .poll(() => ModeloClientes.celulas(tela.linha(tabela, 'Nova Era')))
    .toEqual(['Nova Era Serviços\nPJ', '—', '12.ABC.345/01DE-35', '—', '0']);
  await fotografar(pagina, 'clientes');

  // The search finds by document (letters and digits too), phone digits and name.
  const nomes = async () =>
    (await tabela.locator('tbody tr td:first-child b').allTextContents()).sort();
  for (const [busca, esperado] of [
    ['12.abc.345/01de-35', ['Nova Era Serviços']],
    ['11.222.333', ['Tech Conserto Ltda']],
    ['3333-4444', ['Maria Souza Lima']],
    ['conserto', ['Tech Conserto Ltda']],
  ] as const) {
    await tela.buscar(busca);
    await expect.poll(nomes).toEqual(esperado);
  }
  await tela.buscar('ninguém assim');
  await tela.texto('Nenhum cliente encontrado.').waitFor();
  await tela.buscar('');
  await expect.poll(async () => (await nomes()).length).toBe(3);

  // A client with devices is kept; one without is deleted.
  await tela.linha(tabela, 'Maria').click();
  detalhe = tela.dialogo('Maria Souza Lima');
  await detalhe.botaoRodape('Excluir').click();
  let confirmar = tela.dialogo('Excluir cliente');
  await confirmar.texto('Excluir Maria Souza Lima? Isto não pode ser desfeito.').waitFor();
  await confirmar.botao('Excluir').click();
  await expect
    .poll(() => confirmar.erro.textContent())
    .toBe('Este cliente tem equipamentos cadastrados e não pode ser excluído.');
  await fotografar(pagina, 'clientes-excluir-recusado');
  await confirmar.botao('Voltar').click();
  await detalhe.botaoRodape('Fechar').click();
  await tela.linha(tabela, 'Tech Conserto').click();
  await tela.dialogo('Tech Conserto Ltda').botaoRodape('Excluir').click();
  confirmar = tela.dialogo('Excluir cliente');
  await confirmar.botao('Excluir').click();
  await expect.poll(() => tela.dialogosAbertos()).toEqual([]);
  await expect.poll(async () => (await nomes()).length).toBe(2);
  expect((await clientes(ponte)).map((c) => c.nome).sort()).toEqual([
    'Maria Souza Lima',
    'Nova Era Serviços',
  ]);
});

/** A client and his devices straight through the core, as the logged-in administrator. */
async function semear(ponte: Ponte) {
  const cliente = await ModeloClientes.semearCliente(ponte, 'João Pereira');
  const aparelho = (marca: string, modelo: string, senha: string | null) =>
    ModeloClientes.semearAparelho(ponte, cliente, {marca, modelo, senha});
  return {
    cliente,
    comSenha: await aparelho('Apple', 'iPhone 11', '1-4-7-8-9'),
    outro: await aparelho('Motorola', 'Moto G8', '2580'),
    semSenha: await aparelho('Dell', 'Inspiron 15', null),
  };
}

async function temSenha(ponte: Ponte): Promise<Record<string, boolean>> {
  const l = await ponte.chamar('equipamentos_listar', {
    clienteId: null,
    busca: '',
  });
  return Object.fromEntries(l.map((e) => [e.modelo, e.tem_senha]));
}

test('devices: the unlock password hidden from an attendant, shown to a technician, kept or removed by an administrator', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const ids = await semear(ponte);
  for (let i = 1; i <= 9; i++) await ModeloClientes.semearCliente(ponte, `Loja ${i}`);
  await ponte.criarUsuario('Bia Atendente', 'bia', 'atendente');
  await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');

  let tela = await ModeloClientes.entrar(pagina, ponte, 'bia', 'senha123', 'Equipamentos');
  const tabela = tela.tabela('Equipamentos');
  await tela.linha(tabela, 'iPhone 11').waitFor();
  expect(await ModeloClientes.celulas(tela.linha(tabela, 'iPhone 11'))).toEqual([
    '—',
    'Apple iPhone 11\n🔒 senha',
    '—',
    'João Pereira',
    '—',
    expect.stringMatching(/^\d\d\/\d\d\/\d{4} \d\d:\d\d$/),
  ]);
  expect(await tela.linha(tabela, 'Inspiron').textContent()).not.toContain('senha');
  expect(await tela.botao('Tipos e checklists').count()).toBe(0);
  await tela.linha(tabela, 'iPhone 11').click();
  let form = tela.dialogo('Editar equipamento');
  await expect.poll(() => form.senha.raiz.locator('.senha-valor').textContent()).toBe('••••••');
  expect(await form.senha.botao('Ver').count()).toBe(0);
  expect(await form.botaoRodape('Excluir').count()).toBe(0);
  await form.texto('Histórico de OS deste aparelho').waitFor();
  await fotografar(pagina, 'equipamentos-senha-atendente');
  await form.botao('Cancelar').click();
  // Nor can an attendant delete a client.
  await tela.ir('Clientes');
  await tela.linha(tela.tabela('Clientes'), 'João Pereira').click();
  const detalhe = tela.dialogo('João Pereira');
  await detalhe.botaoRodape('Editar dados').waitFor();
  expect(await detalhe.botaoRodape('Excluir').count()).toBe(0);
  await detalhe.botaoRodape('Fechar').click();
  await tela.principal.sair();

  tela = await ModeloClientes.entrar(pagina, ponte, 'teo', 'senha123', 'Equipamentos');
  await tela.linha(tabela, 'iPhone 11').click();
  form = tela.dialogo('Editar equipamento');
  await form.senha.botao('Ver').click();
  await expect.poll(() => form.senha.raiz.locator('.senha-valor').textContent()).toBe('1-4-7-8-9');
  expect(await form.senha.botao('Ver').count()).toBe(0);
  await fotografar(pagina, 'equipamentos-senha-tecnico');
  await form.botao('Cancelar').click();
  await tela.principal.sair();

  tela = await ModeloClientes.entrar(pagina, ponte, 'admin', 'admin123', 'Equipamentos');
  // Saving without "Trocar" keeps the password; "Trocar" left empty removes it.
  await tela.linha(tabela, 'Moto G8').click();
  form = tela.dialogo('Editar equipamento');
  await form.campo('Modelo').fill('Moto G8 Plus');
  await form.botao('Salvar').click();
  await tela.linha(tabela, 'Moto G8 Plus').waitFor();
  await tela.linha(tabela, 'iPhone 11').click();
  form = tela.dialogo('Editar equipamento');
  await form.senha.botao('Trocar').click();
  expect(await form.campo('Senha ou padrão de desbloqueio').inputValue()).toBe('');
  await form.botao('Salvar').click();
  await expect.poll(() => tela.linha(tabela, 'iPhone 11').textContent()).not.toContain('senha');
  expect(await temSenha(ponte)).toEqual({
    'iPhone 11': false,
    'Moto G8 Plus': true,
    'Inspiron 15': false,
  });
  expect(await ponte.chamar('equipamento_ver_senha', {id: ids.outro})).toBe('2580');

  // "Informar" gives a device without one its password.
  await tela.linha(tabela, 'Inspiron').click();
  form = tela.dialogo('Editar equipamento');
  expect(await form.senha.raiz.locator('.senha-valor').textContent()).toBe('(sem senha)');
  await form.senha.botao('Informar').click();
  await form.campo('Senha ou padrão de desbloqueio').fill('dell#2024');
  await form.botao('Salvar').click();
  await expect.poll(() => tela.linha(tabela, 'Inspiron').textContent()).toContain('senha');
  expect(await ponte.chamar('equipamento_ver_senha', {id: ids.semSenha})).toBe('dell#2024');

  // When the client's list that tells of a stored password fails, an empty "Informar" keeps it.
  await pagina.route('**/ponte/chamar', (rota) => {
    const {cmd, args} = rota.request().postDataJSON() as {cmd: string; args: {clienteId?: unknown}};
    if (cmd === 'equipamentos_listar' && args.clienteId !== null)
      return rota.fulfill({json: {erro: 'database is locked'}});
    return rota.continue();
  });
  await tela.linha(tabela, 'Moto G8').click();
  form = tela.dialogo('Editar equipamento');
  await form.senha.botao('Informar').click();
  await form.botao('Salvar').click();
  await expect.poll(() => tela.dialogosAbertos()).toEqual([]);
  expect(await ponte.chamar('equipamento_ver_senha', {id: ids.outro})).toBe('2580');
  await pagina.unroute('**/ponte/chamar');

  // A new device from this screen needs its client, chosen in the picker.
  await tela.botao('+ Novo equipamento').click();
  form = tela.dialogo('Novo equipamento');
  expect(await ModeloClientes.focado(form.buscaCliente)).toBe(true);
  await form.preencher({Marca: 'Xiaomi', Modelo: 'Redmi Note 12'});
  await form.botao('Salvar').click();
  await expect.poll(() => form.erro.textContent()).toBe('Escolha o cliente dono do equipamento.');
  const picker = form.buscaCliente;
  // The picker lists the first 8 matches.
  await picker.fill('Loja');
  await expect.poll(() => form.achados.count()).toBe(8);
  await picker.fill('ninguém');
  await form.texto('Nenhum cliente encontrado. Cadastre em Clientes.').waitFor();
  await form.escolherCliente('8888', 'João Pereira');
  expect(await form.raiz.locator('.seletor-cliente.escolhido').innerText()).toMatch(
    /João Pereira\s+\(19\) 9 8888-7777\s+Trocar/,
  );
  await fotografar(pagina, 'equipamentos-novo');
  await form.botao('Salvar').click();
  await tela.linha(tabela, 'Redmi Note 12').waitFor();
  await tela.buscar('redmi');
  await expect.poll(() => tabela.locator('tbody tr').count()).toBe(1);
  await tela.buscar('');
  await expect.poll(() => tabela.locator('tbody tr').count()).toBe(4);
  await fotografar(pagina, 'equipamentos');

  // An administrator deletes a device.
  await tela.linha(tabela, 'Redmi').click();
  form = tela.dialogo('Editar equipamento');
  await form.botaoRodape('Excluir').click();
  const confirmar = tela.dialogo('Excluir equipamento');
  await confirmar.texto('Excluir Xiaomi Redmi Note 12? Isto não pode ser desfeito.').waitFor();
  await confirmar.botao('Excluir').click();
  await expect.poll(() => tela.dialogosAbertos()).toEqual([]);
  await expect.poll(() => tabela.locator('tbody tr').count()).toBe(3);
});

test('equipment types: a check-list typed with blanks is kept clean; bad names refused', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const tela = await ModeloClientes.entrar(pagina, ponte, 'admin', 'admin123', 'Equipamentos');
  await tela.botao('Tipos e checklists').click();
  const d = tela.dialogo('Tipos de equipamento e checklist de entrada');
  await d.texto('Escolha um tipo à esquerda.').waitFor();
  const tipos = d.raiz.locator('.tipos-lista .tipo-opcao');
  await expect
    .poll(() => tipos.allTextContents())
    .toEqual([
      'Celular',
      'Computador',
      'Eletrodoméstico',
      'Notebook',
      'Tablet',
      'TV / Monitor',
      'Videogame',
      'Outro',
    ]);
  await d.botao('Tablet').click();
  expect(await d.campo('Checklist (um item por linha)').inputValue()).toBe(
    'Liga\nTela trincada\nTouch funciona\nCarrega\nÁudio\nWi-Fi\nMolhado / oxidado',
  );

  await d.botao('+ Novo tipo').click();
  expect(await d.campo('Nome').inputValue()).toBe('');
  await d.botao('Salvar tipo').click();
  await expect.poll(() => d.erro.textContent()).toBe('Informe o nome do tipo.');
  await d.campo('Nome').fill('Tablet');
  await d.botao('Salvar tipo').click();
  await expect.poll(() => d.erro.textContent()).toBe('Já existe um tipo com esse nome.');
  await d.campo('Nome').fill('Drone');
  await d.campo('Checklist (um item por linha)').fill('  Hélices inteiras \n\n Liga\n   \nCâmera ');
  await d.botao('Salvar tipo').click();
  await d.ok.filter({hasText: 'Salvo.'}).waitFor();
  expect(await d.erro.count()).toBe(0);
  expect(await d.raiz.locator('.tipo-opcao.ativo').textContent()).toBe('Drone');
  // The list read after the save shows the type as stored.
  await expect
    .poll(() => d.campo('Checklist (um item por linha)').inputValue())
    .toBe('Hélices inteiras\nLiga\nCâmera');
  await fotografar(pagina, 'equipamentos-tipos');

  // Reopening the type shows the cleaned list; choosing another clears the boxes.
  await d.botao('Celular').click();
  expect(await d.ok.count()).toBe(0);
  await d.botao('Drone').click();
  expect(await d.campo('Checklist (um item por linha)').inputValue()).toBe(
    'Hélices inteiras\nLiga\nCâmera',
  );
  expect(
    (await ponte.chamar('tipos_equipamento_listar')).find((t) => t.nome === 'Drone')
      ?.checklist_padrao,
  ).toEqual(['Hélices inteiras', 'Liga', 'Câmera']);

  // A failed read of the list is told in the dialog.
  await d.botaoRodape('Fechar').click();
  await pagina.route('**/ponte/chamar', (rota) =>
    (rota.request().postDataJSON() as {cmd: string}).cmd === 'tipos_equipamento_listar'
      ? rota.fulfill({json: {erro: 'database is locked'}})
      : rota.continue(),
  );
  await tela.botao('Tipos e checklists').click();
  await expect.poll(() => d.erro.textContent()).toBe('database is locked');
  expect(await tipos.count()).toBe(0);
  await pagina.unroute('**/ponte/chamar');
});

test('the clients list shows long names whole where the row has room, beside a column of "—", at both sizes and at scale 1.25', async ({
  ponte,
  pagina,
}) => {
  const principal = await entrarComNomesLongos(ponte, pagina);
  const nomes = [...LONGOS.clientes, ...LONGOS.empresas, LOJA.nomesReais.cliente];
  const falhas = await medirNomes(
    pagina,
    'clientes',
    'Clientes',
    [1],
    nomes,
    () => principal.ir('Clientes'),
    undefined,
    true,
  );
  expect(falhas).toEqual([]);
});

test('clients: each text field stops at the length the core keeps, and a text at it is saved whole', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const tela = await ModeloClientes.entrar(pagina, ponte, 'admin', 'admin123');
  expect(await pagina.getByRole('searchbox').getAttribute('maxlength')).toBe(
    String(maximosComandos.clientes_listar.busca),
  );
  await tela.botao('+ Novo cliente').click();
  const form = tela.dialogo('Novo cliente');
  // Accented letters, as a name is typed: the field counts characters, as the core does.
  const campos = [
    ['Nome *', 'nome', 'Zé'],
    ['E-mail', 'email', 'z'],
    ['Endereço', 'endereco', 'Rua São'],
    ['Observações', 'observacoes', 'Ação'],
  ] as const;
  for (const [rotulo, chave, inicio] of campos) {
    const campo = form.campo(rotulo);
    const maximo = maximos.Cliente[chave];
    expect(await campo.getAttribute('maxlength')).toBe(String(maximo));
    await campo.focus();
    await pagina.keyboard.insertText(inicio + 'á'.repeat(maximo));
    expect((await campo.inputValue()).length).toBe(maximo);
  }
  await form.campo('E-mail').fill('ze@loja.com.br');
  await form.botao('Salvar').click();
  await expect
    .poll(async () => (await ponte.chamar('clientes_listar', {busca: ''})).length)
    .toBe(1);
  const [salvo] = await ponte.chamar('clientes_listar', {busca: ''});
  for (const chave of ['nome', 'endereco', 'observacoes'] as const) {
    expect([...salvo[chave]].length).toBe(maximos.Cliente[chave]);
  }
});
