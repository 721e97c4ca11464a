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
