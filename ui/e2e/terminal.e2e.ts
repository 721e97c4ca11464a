import type {Request, Route} from 'playwright-core';

import {
  type Ambiente,
  Ponte,
  conectaTerminais,
  expect,
  fotografar,
  portaLivre,
  pular,
  test,
} from './apoio/ambiente';
import {ENDERECO_SERVIDOR, INFO_SERVIDOR, fingirTerminal} from './apoio/terminal';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import type {ModeloPrincipal} from './modelos/ModeloPrincipal';

interface Contexto {
  task: {name: string};
  skip: () => void;
}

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
      .toBe('Tentando de novo a cada 5 segundos (1 tentativas)...');
    await fotografar(pagina, 'terminal-indisponivel');

    // It comes back, without the sessions it had: the overlay goes, then the login returns.
    servidor = await Ponte.iniciar(servidor.dados);
    await aviso.waitFor({state: 'detached', timeout: 15_000});
    await dialogo.botao('Salvar').click();
    await tela.titulo('Entrar').waitFor();
    expect(await tela.motivo.textContent()).toBe('Sessão expirada. Entre novamente.');
    await fotografar(pagina, 'terminal-sessao-expirada');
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
  expect(await tela.motivo.textContent()).toBe('Sessão expirada. Entre novamente.');
});

/** A logged-in terminal whose server the test plays: `chamar` goes through `servidor`. */
async function terminalDoTeste(
  {ponte, pagina, task, skip}: Ambiente & Contexto,
  servidor: (cmd: string, r: Route) => Promise<void> | void,
) {
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo')))
    pular({task, skip}, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  await fingirTerminal(pagina, ponte);
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) =>
    servidor(JSON.parse(r.request().postData() ?? '{}').cmd, r),
  );
  return ModeloEntrada.abrir(pagina, ponte.url, 'Entrar');
}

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

test('a session the server ended: the login says why, once, with the cursor in Usuário', async ({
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

  fim = 'SESSAO_EXPIRADA: Usuário desativado. Fale com o administrador.';
  await principal.ir('Usuários');
  await tela.titulo('Entrar').waitFor();
  expect(await tela.motivo.textContent()).toBe('Usuário desativado. Fale com o administrador.');
  expect(await pagina.getByText(/SESSAO_EXPIRADA/).count()).toBe(0);
  await pagina.keyboard.type('admin');
  expect(await tela.campo('Usuário').inputValue()).toBe('admin');
  await fotografar(pagina, 'terminal-motivo');
  await pagina.setViewportSize({width: 1000, height: 660});
  await fotografar(pagina, 'terminal-motivo-1000');

  // The next attempt reads it: a wrong password shows its own error alone.
  fim = '';
  await tela.preencher({Senha: 'errada'});
  await tela.botao('Entrar').click();
  await expect.poll(() => tela.erro.count()).toBe(1);
  expect(await tela.motivo.count()).toBe(0);
  principal = await tela.entrar('admin', 'admin123');

  // Told once: after "Sair" the login says nothing.
  await principal.sair();
  await tela.titulo('Entrar').waitFor();
  expect(await tela.motivo.count()).toBe(0);
});
