import type {Request} from 'playwright-core';

import {Ponte, expect, fotografar, pular, test} from './apoio/ambiente';
import {
  ENDERECO_SERVIDOR,
  INFO_SERVIDOR,
  conectarTerminal,
  fingirTerminal,
  iniciarServidor,
  terminalDoTeste,
} from './apoio/terminal';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import type {ModeloPrincipal} from './modelos/ModeloPrincipal';

const BIA = {
  Nome: 'Bia',
  'Usuário (para entrar)': 'bia',
  Senha: 'bia12345',
  'Repita a senha': 'bia12345',
};

/** The Usuários screen's new-user dialog, filled in. */
async function novoUsuario(principal: ModeloPrincipal, campos: Record<string, string>) {
  await principal.ir('Usuários');
  await principal.pagina.getByRole('table', {name: 'Usuários'}).waitFor();
  await principal.botao('+ Novo usuário').click();
  const dialogo = principal.dialogo('Novo usuário');
  await dialogo.preencher(campos);
  return dialogo;
}

test('a terminal: connect to a server, log in there, the overlay while it is down, and the login over the form when it lost the session', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const inicio = await iniciarServidor({ponte, pagina, task, skip});
  let servidor = inicio.servidor;
  try {
    const endereco = inicio.endereco;
    const tela = await conectarTerminal(pagina, ponte, endereco);
    await tela.texto(`Terminal · servidor ${endereco}`).waitFor();
    await fotografar(pagina, 'terminal-login');
    const principal = await tela.entrar('admin', 'admin123');
    expect(await principal.rodape.textContent()).toContain('Ana Admin · Administrador');
    const dialogo = await novoUsuario(principal, BIA);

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
      .toBe('Tentando de novo a cada 5 segundos (1 tentativa)...');
    await fotografar(pagina, 'terminal-indisponivel');

    // It comes back, without the sessions it had: the overlay goes; "Salvar" again asks for the
    // login over the dialog, which keeps what was typed, and after it the user is saved once.
    servidor = await Ponte.iniciar(servidor.dados);
    await aviso.waitFor({state: 'detached', timeout: 15_000});
    await dialogo.botao('Salvar').click();
    await principal.reentrada.raiz.waitFor();
    expect(await principal.motivoReentrada.textContent()).toMatch(/Entre novamente\.$/);
    expect(await dialogo.campo('Nome').inputValue()).toBe('Bia');
    await fotografar(pagina, 'terminal-sessao-expirada');
    await principal.entrarDeNovo('admin123');
    await dialogo.raiz.waitFor({state: 'detached'});
    await pagina.getByRole('table', {name: 'Usuários'}).getByText('bia', {exact: true}).waitFor();
    await servidor.chamar('auth_entrar', {login: 'admin', senha: 'admin123'});
    const logins = (await servidor.chamar('usuarios_listar')).map((u) => u.login);
    expect(logins.filter((l) => l === 'bia')).toEqual(['bia']);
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
  const endereco = ENDERECO_SERVIDOR;
  let servidorNoAr = true;
  let sessaoValida = true;
  await fingirTerminal(pagina, ponte, {
    info: () =>
      servidorNoAr
        ? {ok: INFO_SERVIDOR}
        : {erro: 'SERVIDOR_INDISPONIVEL: Servidor indisponível (recusado).'},
  });
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) => {
    const {cmd} = JSON.parse(r.request().postData() ?? '{}');
    if (cmd === 'auth_entrar') sessaoValida = true;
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
  const dialogo = await novoUsuario(principal, {Nome: 'Bia', 'Usuário (para entrar)': 'bia'});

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
    .toBe('Tentando de novo a cada 5 segundos (1 tentativa)...');
  await principal.botao('Trocar de servidor').click();
  await principal.botao('Desligar este terminal do servidor e escolher outro').waitFor();
  await fotografar(pagina, 'terminal-indisponivel');
  // Disconnecting asks first, where the button stood, with the safe choice focused: a second
  // click or Enter leaves the terminal as it was.
  await principal.botao('Desligar este terminal do servidor e escolher outro').click();
  const pergunta = pagina.locator('#indisponivel-pergunta');
  expect(await pergunta.textContent()).toBe(
    `Desligar este terminal do servidor? Ele deixa de usar o servidor ${endereco} e volta para a tela de escolha do servidor. Nenhum dado da loja é apagado: eles continuam no servidor.`,
  );
  await expect
    .poll(() => pagina.evaluate(() => document.activeElement?.textContent))
    .toBe('Voltar');
  await fotografar(pagina, 'terminal-indisponivel-pergunta');
  await pagina.keyboard.press('Enter');
  await principal.botao('Trocar de servidor').waitFor();
  expect(await pergunta.count()).toBe(0);

  // Back, but without the session: the overlay goes, and the next call asks for the login over
  // the dialog; after it the save the user pressed runs again (and meets the core's own rule: no
  // password was typed).
  servidorNoAr = true;
  sessaoValida = false;
  await aviso.waitFor({state: 'detached', timeout: 8_000});
  expect(await dialogo.campo('Nome').inputValue()).toBe('Bia');
  await dialogo.botao('Salvar').click();
  await principal.reentrada.raiz.waitFor();
  expect(await principal.motivoReentrada.textContent()).toBe('Sessão expirada. Entre novamente.');
  await principal.entrarDeNovo('admin123');
  await expect
    .poll(() => dialogo.erro.textContent())
    .toBe('A senha precisa ter pelo menos 4 caracteres.');
  expect(await dialogo.campo('Nome').inputValue()).toBe('Bia');
});

test('a terminal waiting on a slow server says so from two seconds on, until the answer', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  // The server holds the new user's save until the test lets it go.
  let soltar: () => void = () => undefined;
  let segurar = false;
  const tela = await terminalDoTeste({ponte, pagina, task, skip}, async (cmd, r) => {
    if (cmd === 'usuario_salvar' && segurar) {
      await new Promise<void>((resolve) => (soltar = resolve));
    }
    await r.fallback();
  });
  const principal = await tela.entrar('admin', 'admin123');
  const dialogo = await novoUsuario(principal, BIA);
  const usuarios = pagina.getByRole('table', {name: 'Usuários'});

  segurar = true;
  const inicio = Date.now();
  await dialogo.botao('Salvar').click();
  // Not at once: a call that answers within two seconds says nothing.
  expect(await principal.aguardando.count()).toBe(0);
  await principal.aguardando.waitFor();
  expect(Date.now() - inicio).toBeGreaterThanOrEqual(1_900);
  expect(await dialogo.botao('Salvar').isDisabled()).toBe(true);
  await fotografar(pagina, 'terminal-aguardando');
  await pagina.setViewportSize({width: 1000, height: 660});
  await fotografar(pagina, 'terminal-aguardando-1000');
  await pagina.setViewportSize({width: 1240, height: 800});

  soltar();
  await dialogo.raiz.waitFor({state: 'detached'});
  expect(await principal.aguardando.count()).toBe(0);
  await usuarios.getByText('bia', {exact: true}).waitFor();
});

test('a session the server ended: the login over the screen says why, keeps the user, and its "Sair" leads to the login screen', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  let fim = '';
  let emCurso = 0;
  const chamada = (r: Request) => r.url().endsWith('/ponte/chamar');
  pagina.on('request', (r) => chamada(r) && emCurso++);
  pagina.on('requestfinished', (r) => chamada(r) && emCurso--);
  pagina.on('requestfailed', (r) => chamada(r) && emCurso--);
  const tela = await terminalDoTeste({ponte, pagina, task, skip}, (cmd, r) => {
    if (fim && cmd !== 'auth_entrar' && cmd !== 'sistema_estado') {
      return r.fulfill({json: {erro: fim}});
    }
    return r.fallback();
  });
  // At start the next person types straight into "Usuário".
  await pagina.keyboard.type('admin');
  expect(await tela.campo('Usuário').inputValue()).toBe('admin');
  let principal = await tela.entrar('admin', 'admin123');
  // The shell's own start calls answered first: the session ends on the screen the user opens.
  await expect.poll(() => emCurso).toBe(0);

  fim = 'SESSAO_EXPIRADA: Este usuário está desativado. Fale com o administrador.';
  await principal.ir('Usuários');
  const login = principal.reentrada;
  await login.raiz.waitFor();
  expect(await principal.motivoReentrada.textContent()).toBe(
    'Este usuário está desativado. Fale com o administrador.',
  );
  expect(await pagina.getByText(/SESSAO_EXPIRADA/).count()).toBe(0);
  // The same user: his login filled and fixed, the cursor in "Senha".
  expect(await login.campo('Usuário').inputValue()).toBe('admin');
  expect(await login.campo('Usuário').getAttribute('readonly')).not.toBeNull();
  await pagina.keyboard.type('errada');
  expect(await login.campo('Senha').inputValue()).toBe('errada');
  // Above the screen: Escape and a click beside it leave it in place.
  await pagina.keyboard.press('Escape');
  await pagina.mouse.click(5, 5);
  expect(await login.raiz.count()).toBe(1);
  await fotografar(pagina, 'terminal-motivo');
  await pagina.setViewportSize({width: 1000, height: 660});
  await fotografar(pagina, 'terminal-motivo-1000');
  await pagina.setViewportSize({width: 1240, height: 800});

  // A wrong password is told in the dialog; the right one resumes the screen, whose list failed
  // meanwhile and is read again.
  fim = '';
  await login.botao('Entrar').click();
  await expect.poll(() => login.erro.count()).toBe(1);
  await principal.entrarDeNovo('admin123');
  await pagina.getByRole('table', {name: 'Usuários'}).getByText('admin', {exact: true}).waitFor();

  // "Sair" in it leads to the login screen, which tells the reason once.
  await principal.ir('Sobre');
  await expect.poll(() => emCurso).toBe(0);
  fim = 'SESSAO_EXPIRADA: Sua senha foi alterada. Entre novamente.';
  await principal.ir('Usuários');
  await login.raiz.waitFor();
  await login.botao('Sair').click();
  await tela.titulo('Entrar').waitFor();
  expect(await tela.motivo.textContent()).toBe('Sua senha foi alterada. Entre novamente.');
  await pagina.keyboard.type('admin');
  expect(await tela.campo('Usuário').inputValue()).toBe('admin');
  fim = '';
  principal = await tela.entrar('admin', 'admin123');
  expect(await tela.motivo.count()).toBe(0);

  // Told once: after "Sair" the login says nothing.
  await principal.sair();
  await tela.titulo('Entrar').waitFor();
  expect(await tela.motivo.count()).toBe(0);
});
