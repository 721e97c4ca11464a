import {exigir, expect, fotografar, pular, test} from './apoio/ambiente';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import {ModeloPrincipal} from './modelos/ModeloPrincipal';

const CNPJ_VALIDO = '11.222.333/0001-81';

test('a fresh computer: the mode choice, and the company step refuses a blank name and a bad CNPJ on the page', async ({
  ponte,
  pagina,
}) => {
  const enviados: string[] = [];
  pagina.on('request', (r) => {
    if (r.url().endsWith('/ponte/chamar')) enviados.push(JSON.parse(r.postData() ?? '{}').cmd);
  });
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  await expect.poll(() => tela.passo.textContent()).toBe('Primeiro uso · passo 1 de 3');
  expect(await pagina.getByRole('radio', {name: /^Este computador/}).isChecked()).toBe(true);
  await fotografar(pagina, 'entrada-modo');

  await tela.escolherModo('Este computador');
  await tela.titulo('Sua assistência').waitFor();
  expect(await tela.passo.textContent()).toBe('Primeiro uso · passo 2 de 3');
  await tela.botao('Continuar').click();
  await expect.poll(() => tela.erro.textContent()).toBe('Informe o nome da assistência.');

  await tela.campo('Nome da assistência *').fill('Oficina Modelo');
  await tela.campo('CNPJ ou CPF').pressSequentially('11111111111111');
  expect(await tela.campo('CNPJ ou CPF').inputValue()).toBe('11.111.111/1111-11');
  await tela.campo('Telefone / WhatsApp').pressSequentially('11987654321');
  expect(await tela.campo('Telefone / WhatsApp').inputValue()).toBe('(11) 9 8765-4321');
  await tela.botao('Continuar').click();
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('CNPJ ou CPF inválido. Confira os números.');
  expect(enviados).not.toContain('empresa_salvar');
  await fotografar(pagina, 'entrada-empresa-erro');
});

test('the first-run card fits without scrolling a laptop window (1366 x 768 less a panel and a title bar) and the smallest window', async ({
  ponte,
  pagina,
}) => {
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  for (const tamanho of [
    {width: 1366, height: 690},
    {width: 1000, height: 660},
  ]) {
    await pagina.setViewportSize(tamanho);
    const medidas = await pagina.evaluate(() => ({
      rolagem: document.scrollingElement!.scrollHeight - innerHeight,
      fundo: document.querySelector('.entrada-restaurar')!.getBoundingClientRect().bottom,
      altura: innerHeight,
    }));
    expect(medidas.rolagem, `${tamanho.width}x${tamanho.height}`).toBeLessThanOrEqual(0);
    expect(medidas.fundo).toBeLessThanOrEqual(medidas.altura);
    await fotografar(pagina, `entrada-modo-${tamanho.width}x${tamanho.height}`);
  }
  await tela.botao('Restaurar um backup...').waitFor();
});

test('the company step saves the whole record and goes on to the administrator', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const ctx = {task, skip};
  await exigir(ctx, ponte, 'empresa_salvar', 'empresa_obter');
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Sua assistência');
  await tela.campo('Nome da assistência *').fill('Oficina Modelo');
  await tela.campo('CNPJ ou CPF').pressSequentially(CNPJ_VALIDO);
  await tela.campo('Telefone / WhatsApp').pressSequentially('1133334444');
  await tela.botao('Continuar').click();
  await tela.titulo('Administrador').waitFor();
  const e = await ponte.chamar('empresa_obter');
  expect(e).toMatchObject({
    nome_fantasia: 'Oficina Modelo',
    cnpj_cpf: CNPJ_VALIDO,
    telefone: '(11) 3333-4444',
    whatsapp: '(11) 3333-4444',
  });
});

test('first administrator: the key shown once, the main shell, log out and in, and a password recovered with the key', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const ctx = {task, skip};
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo'))) pular(ctx, 'sem empresa_salvar nem sqlite3');
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Administrador');
  expect(await tela.passo.textContent()).toBe('Primeiro uso · passo 3 de 3');

  await tela.criarAdministrador('Ana Admin', 'admin', 'admin123', 'outra123');
  await expect.poll(() => tela.erro.textContent()).toBe('As senhas não conferem.');
  expect((await ponte.chamar('sistema_estado')).admin_ok).toBe(false);
  await tela.criarAdministrador('Ana Admin', 'admin', 'abc');
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('A senha precisa ter pelo menos 4 caracteres.');
  await tela.criarAdministrador('Ana Admin', 'admin', 'admin123');

  await tela.titulo('Guarde sua chave de recuperação').waitFor();
  const chave = (await pagina.getByTestId('chave-recuperacao').textContent()) ?? '';
  expect(chave).toMatch(/^[A-Z0-9]{5}(-[A-Z0-9]{5}){3}$/);
  const continuar = tela.botao('Continuar');
  const marcar = pagina.getByRole('checkbox', {
    name: 'Anotei a chave de recuperação em local seguro',
  });
  expect(await continuar.isDisabled()).toBe(true);
  await marcar.check();
  await marcar.uncheck();
  expect(await continuar.isDisabled()).toBe(true);
  await marcar.check();
  await fotografar(pagina, 'entrada-chave');
  await continuar.click();

  let principal = await ModeloPrincipal.esperar(pagina);
  expect(await principal.rodape.textContent()).toContain('Ana Admin · Administrador');
  expect(await pagina.getByText(chave).count()).toBe(0);
  await principal.sair();

  const login = new ModeloEntrada(pagina);
  await login.titulo('Entrar').waitFor();
  // The next person types straight into "Usuário".
  await pagina.keyboard.type('admin');
  expect(await login.campo('Usuário').inputValue()).toBe('admin');
  await login.preencher({Usuário: 'admin', Senha: 'errada'});
  await login.botao('Entrar').click();
  await expect.poll(() => login.erro.count()).toBe(1);
  await fotografar(pagina, 'entrada-login-erro');
  principal = await login.entrar('admin', 'admin123');
  await principal.sair();

  await login.preencher({Usuário: 'admin', Senha: 'qualquer'});
  await login.botao('Esqueci a senha').click();
  await login.titulo('Recuperar senha').waitFor();
  expect(await login.campo('Usuário').inputValue()).toBe('admin');
  await login.preencher({
    'Chave de recuperação': 'AAAAA-BBBBB-CCCCC-DDDDD',
    'Nova senha': 'nova1234',
    'Repita a senha': 'nova1234',
  });
  await login.botao('Alterar senha').click();
  await expect.poll(() => login.erro.count()).toBe(1);
  expect(await login.titulo('Recuperar senha').count()).toBe(1);
  await login.campo('Chave de recuperação').fill(chave);
  await login.campo('Repita a senha').fill('nova12345');
  await login.botao('Alterar senha').click();
  await expect.poll(() => login.erro.textContent()).toBe('As senhas não conferem.');
  await login.campo('Repita a senha').fill('nova1234');
  await fotografar(pagina, 'entrada-recuperar');
  await login.botao('Alterar senha').click();

  await login.titulo('Entrar').waitFor();
  expect(await login.ok.textContent()).toBe('Senha alterada. Entre com a nova senha.');
  expect(await login.campo('Usuário').inputValue()).toBe('admin');
  expect(await login.campo('Senha').inputValue()).toBe('');
  await login.entrar('admin', 'nova1234');
});

test('terminal: the connect screen shows the search and connection failures, and Voltar keeps Terminal chosen', async ({
  ponte,
  pagina,
}) => {
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  await tela.escolherModo('Terminal');
  await tela.titulo('Conectar ao servidor').waitFor();
  await tela.texto('Servidores encontrados na rede').waitFor();
  // This build's bridge may not search yet: whatever it answers is shown, and the list is empty.
  await pagina.getByText(/^Nenhum servidor respondeu\./).waitFor();
  const conectar = tela.botao('Conectar');
  expect(await conectar.isDisabled()).toBe(true);
  await tela.campo('Ou digite o endereço do servidor').fill('   ');
  expect(await conectar.isDisabled()).toBe(true);

  await pagina.route(`${ponte.url}/ponte/rede_conectar`, (r) =>
    r.fulfill({
      json: {
        erro: 'SERVIDOR_INDISPONIVEL: Servidor indisponível (recusado). Confira se o computador servidor está ligado e com o Zantu OS aberto.',
      },
    }),
  );
  await tela.campo('Ou digite o endereço do servidor').fill('127.0.0.1:9');
  await conectar.click();
  await expect
    .poll(() => tela.erro.textContent())
    .toBe(
      'Servidor indisponível (recusado). Confira se o computador servidor está ligado e com o Zantu OS aberto.',
    );
  expect(await pagina.getByText('Servidor indisponível', {exact: true}).count()).toBe(0);
  await fotografar(pagina, 'entrada-conectar');

  await tela.botao('Voltar').click();
  await tela.titulo('Bem-vindo ao Zantu OS').waitFor();
  expect(await pagina.getByRole('radio', {name: /^Terminal/}).isChecked()).toBe(true);
  // The note under "Continuar" says where the data live with the mode chosen.
  const nota = pagina.locator('.entrada-nota');
  expect(await nota.textContent()).toBe(
    'Dá para mudar depois. Os dados ficam no servidor da loja, não neste computador.',
  );
  await pagina.getByRole('radio', {name: /^Servidor da rede/}).check();
  expect(await nota.textContent()).toBe(
    'Dá para mudar depois. Os dados ficam neste computador, e os terminais da loja usam os mesmos dados.',
  );
  await pagina.getByRole('radio', {name: /^Este computador/}).check();
  expect(await nota.textContent()).toBe('Dá para mudar depois. Os dados ficam neste computador.');
});

test('terminal: another server at the address is told with its company, and the clerk may choose it', async ({
  ponte,
  pagina,
}) => {
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  await tela.escolherModo('Terminal');
  await tela.titulo('Conectar ao servidor').waitFor();
  const pedidos: unknown[] = [];
  await pagina.route(`${ponte.url}/ponte/rede_conectar`, (r) => {
    const args = r.request().postDataJSON() as {novo?: boolean};
    pedidos.push(args);
    return r.fulfill({
      json: args.novo
        ? {erro: 'Este endereço não é um servidor do Zantu OS.'}
        : {
            erro: 'OUTRO_SERVIDOR: O computador em 192.168.0.10:7420 é outro servidor, o de Oficina do Beto, e não o deste terminal: nada foi enviado a ele. Conecte este terminal a ele só se ele for agora o servidor da loja.',
          },
    });
  });
  await tela.campo('Ou digite o endereço do servidor').fill('192.168.0.10');
  await tela.botao('Conectar').click();
  await expect.poll(() => tela.erro.textContent()).toContain('o de Oficina do Beto');
  expect(await tela.erro.textContent()).not.toContain('OUTRO_SERVIDOR');
  await fotografar(pagina, 'entrada-outro-servidor');
  await tela.botao('Conectar a este servidor mesmo assim').click();
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('Este endereço não é um servidor do Zantu OS.');
  expect(pedidos).toEqual([{endereco: '192.168.0.10'}, {endereco: '192.168.0.10', novo: true}]);
});

test('servers found by the search: an empty company name reads "Servidor Zantu OS"', async ({
  ponte,
  pagina,
}) => {
  await pagina.route(`${ponte.url}/ponte/rede_descobrir`, (r) =>
    r.fulfill({
      json: {
        ok: [
          {endereco: '192.168.0.10:7420', empresa: 'Oficina Modelo', versao: '1.0.0'},
          {endereco: '192.168.0.11:7420', empresa: '', versao: '1.0.1'},
        ],
      },
    }),
  );
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  await tela.escolherModo('Terminal');
  const achados = pagina.locator('.servidor-achado');
  await expect
    .poll(() => achados.allInnerTexts())
    .toEqual([
      'Oficina Modelo\n192.168.0.10:7420 · versão 1.0.0',
      'Servidor Zantu OS\n192.168.0.11:7420 · versão 1.0.1',
    ]);
  await fotografar(pagina, 'entrada-servidores');
});

test('restoring from the mode choice: the file dialog’s failure is shown in the error box', async ({
  ponte,
  pagina,
}) => {
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  await tela.botao('Restaurar um backup...').click();
  await expect.poll(() => tela.erro.textContent()).toContain('plugin_dialogo_abrir');
});

test('a failing start shows the reason and nothing else', async ({ponte, pagina}) => {
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) =>
    r.fulfill({json: {erro: 'database is locked'}}),
  );
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  await pagina.goto(`${ponte.url}/`);
  const tela = new ModeloEntrada(pagina);
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('Não foi possível abrir o programa: database is locked');
  expect(await pagina.getByRole('button').count()).toBe(0);
  await fotografar(pagina, 'entrada-erro');
});

test('the dark mode of a stored look', async ({ponte, pagina}) => {
  await pagina.addInitScript(() =>
    localStorage.setItem('zantu-aparencia', JSON.stringify({tema: 'roxo', modo: 'escuro'})),
  );
  await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  const raiz = await pagina.evaluate(() => ({...document.documentElement.dataset}));
  expect(raiz).toEqual({tema: 'roxo', modo: 'escuro'});
  // The embedded font, once the page's fonts have loaded (never one of the system's).
  await expect
    .poll(() =>
      pagina.evaluate(async () => {
        await document.fonts.ready;
        return document.fonts.check('14px Inter');
      }),
    )
    .toBe(true);
  await fotografar(pagina, 'entrada-escuro');
});

test('the first run from the keyboard alone: each step opens with its first field focused', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await exigir({task, skip}, ponte, 'empresa_salvar');
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  const focado = () => pagina.evaluate(() => document.activeElement?.getAttribute('value'));
  // The chosen mode: the arrows change it, Enter continues.
  await expect.poll(focado).toBe('local');
  await pagina.keyboard.press('Enter');

  await tela.titulo('Sua assistência').waitFor();
  await pagina.keyboard.type('Oficina Modelo');
  expect(await tela.campo('Nome da assistência *').inputValue()).toBe('Oficina Modelo');
  await pagina.keyboard.press('Enter');

  await tela.titulo('Administrador').waitFor();
  await pagina.keyboard.type('Ana Admin');
  expect(await tela.campo('Nome').inputValue()).toBe('Ana Admin');
  for (const texto of ['admin', 'admin123', 'admin123']) {
    await pagina.keyboard.press('Tab');
    await pagina.keyboard.type(texto);
  }
  await pagina.keyboard.press('Enter');

  await tela.titulo('Guarde sua chave de recuperação').waitFor();
  const anotei = pagina.getByRole('checkbox', {
    name: 'Anotei a chave de recuperação em local seguro',
  });
  await expect.poll(() => anotei.evaluate((e) => e === document.activeElement)).toBe(true);
  await pagina.keyboard.press('Space');
  expect(await anotei.isChecked()).toBe(true);
  await tela.botao('Continuar').click();
  await ModeloPrincipal.esperar(pagina);
  expect((await ponte.chamar('sistema_estado')).admin_ok).toBe(true);
});
