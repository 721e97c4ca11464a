import {
  Ponte,
  conectaTerminais,
  expect,
  fotografar,
  portaLivre,
  pular,
  test,
} from './apoio/ambiente';
import {ModeloEntrada} from './modelos/ModeloEntrada';

test('a terminal: connect to a server, log in there, the overlay while it is down, and the login again when it lost the session', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  if (!(await conectaTerminais(ponte))) pular({task, skip}, 'falta rede_conectar na ponte');
  const porta = await portaLivre();
  let servidor = await Ponte.iniciar();
  try {
    await servidor.primeiroUso();
    await servidor.direto('rede_definir_porta', {porta});
    await servidor.chamar('sistema_definir_modo', {modo: 'servidor'});
    const endereco = `127.0.0.1:${porta}`;

    const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
    await tela.escolherModo('Terminal');
    await tela.campo('Ou digite o endereço do servidor').fill(endereco);
    await tela.botao('Conectar').click();
    await tela.titulo('Entrar').waitFor();
    await tela.texto(`Terminal · servidor ${endereco}`).waitFor();
    await fotografar(pagina, 'terminal-login');
    const principal = await tela.entrar('admin', 'admin123');
    expect(await principal.rodape.textContent()).toContain('Ana Admin · Administrador');
    await principal.ir('Usuários');
    await pagina.getByRole('table', {name: 'Usuários'}).waitFor();
    await principal.botao('+ Novo usuário').click();
    const dialogo = principal.dialogo('Novo usuário');
    await dialogo.preencher({
      Nome: 'Bia',
      'Usuário (para entrar)': 'bia',
      Senha: 'bia12345',
      'Repita a senha': 'bia12345',
    });

    // The server stops: the call fails and the overlay covers everything, the dialog included.
    await servidor.encerrar();
    await dialogo.botao('Salvar').click();
    const aviso = principal.titulo('Servidor indisponível');
    await aviso.waitFor();
    expect(await pagina.getByText(endereco, {exact: true}).count()).toBeGreaterThan(0);
    await pagina.keyboard.press('Escape');
    expect(await principal.dialogo('Novo usuário').raiz.count()).toBe(1);
    await expect
      .poll(() => pagina.getByTestId('tentativas').textContent(), {timeout: 15_000})
      .toBe('Tentando de novo a cada 5 segundos (1 tentativas)...');
    await fotografar(pagina, 'terminal-indisponivel');

    // It comes back, without the sessions it had: the overlay goes, then the login returns.
    servidor = await Ponte.iniciar(servidor.dados);
    await aviso.waitFor({state: 'detached', timeout: 15_000});
    await dialogo.botao('Salvar').click();
    await tela.titulo('Entrar').waitFor();
  } finally {
    await servidor.parar();
  }
});

test('the terminal’s reactions, with the server played by the test: the overlay above a dialog, its retries and end, and the login on an expired session', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo')))
    pular({task, skip}, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  const endereco = '192.168.0.10:7420';
  await pagina.route(`${ponte.url}/ponte/rede_local`, (r) =>
    r.fulfill({
      json: {
        ok: {
          modo: 'terminal',
          servidor: endereco,
          porta: 7420,
          rodando: false,
          ip: null,
          nome_computador: 'CAIXA',
          versao: '1.0.0',
        },
      },
    }),
  );
  let servidorNoAr = true;
  let sessaoValida = true;
  await pagina.route(`${ponte.url}/ponte/rede_info_servidor`, (r) =>
    r.fulfill({
      json: servidorNoAr
        ? {ok: {produto: 'zevuruz', versao: '1.0.0', empresa: 'Oficina Modelo', porta: 7420}}
        : {erro: 'SERVIDOR_INDISPONIVEL: Servidor indisponível (recusado).'},
    }),
  );
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) => {
    const {cmd} = JSON.parse(r.request().postData() ?? '{}');
    if (cmd === 'auth_entrar' || cmd === 'sistema_estado') return r.fallback();
    if (!servidorNoAr) {
      return r.fulfill({json: {erro: 'SERVIDOR_INDISPONIVEL: Servidor indisponível (recusado).'}});
    }
    if (!sessaoValida) {
      return r.fulfill({json: {erro: 'SESSAO_EXPIRADA: Sessão expirada. Entre novamente.'}});
    }
    return r.fallback();
  });

  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar');
  await tela.texto(`Terminal · servidor ${endereco}`).waitFor();
  const principal = await tela.entrar('admin', 'admin123');
  // Same version: no warning; the backups are the server's, without the restore buttons.
  await principal.ir('Backup');
  expect(await principal.aviso.count()).toBe(0);
  expect(await principal.botao('Restaurar de um arquivo...').count()).toBe(0);
  await principal.ir('Usuários');
  await pagina.getByRole('table', {name: 'Usuários'}).waitFor();
  await principal.botao('+ Novo usuário').click();
  const dialogo = principal.dialogo('Novo usuário');
  await dialogo.preencher({Nome: 'Bia', 'Usuário (para entrar)': 'bia'});

  servidorNoAr = false;
  await dialogo.botao('Salvar').click();
  const aviso = principal.titulo('Servidor indisponível');
  await aviso.waitFor();
  expect(await pagina.getByRole('alertdialog').textContent()).toContain(
    `Não foi possível falar com o servidor ${endereco}. Confira se o computador servidor está ligado`,
  );
  await pagina.keyboard.press('Escape');
  expect(await dialogo.raiz.count()).toBe(1);
  const tentativas = pagina.getByTestId('tentativas');
  expect(await tentativas.textContent()).toBe('Tentando de novo a cada 5 segundos...');
  await expect
    .poll(() => tentativas.textContent(), {timeout: 8_000})
    .toBe('Tentando de novo a cada 5 segundos (1 tentativas)...');
  await principal.botao('Trocar de servidor').click();
  await principal.botao('Desligar este terminal do servidor e escolher outro').waitFor();
  await fotografar(pagina, 'terminal-indisponivel');

  // Back, but without the session: the overlay goes, and the next call returns to the login.
  servidorNoAr = true;
  sessaoValida = false;
  await aviso.waitFor({state: 'detached', timeout: 8_000});
  expect(await dialogo.campo('Nome').inputValue()).toBe('Bia');
  await dialogo.botao('Salvar').click();
  await tela.titulo('Entrar').waitFor();
});
