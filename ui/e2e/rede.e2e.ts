import type {Page} from 'playwright-core';

import {type Ponte, expect, fotografar, portaLivre, pular, test} from './apoio/ambiente';
import {INFO_SERVIDOR, fingirTerminal} from './apoio/terminal';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import type {ModeloPrincipal} from './modelos/ModeloPrincipal';

interface Contexto {
  ponte: Ponte;
  pagina: Page;
  task: {name: string};
  skip: () => void;
}

/** The administrator logged in on the Rede screen of a computer in the given mode. */
async function abrirRede({ponte, pagina, task, skip}: Contexto, modo: 'local' | 'servidor') {
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo')))
    pular({task, skip}, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  if (modo === 'servidor') {
    // A server of this build, if it starts at all, listens on a port no other test uses.
    await ponte.direto('rede_definir_porta', {porta: await portaLivre()}).catch(() => undefined);
    await ponte.chamar('sistema_definir_modo', {modo}).catch(() => undefined);
  }
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  await principal.ir('Rede');
  await principal.titulo('Rede').waitFor();
  return principal;
}

test('a stand-alone computer offers to become the server; a refusal stays in the confirmation', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const ctx = {ponte, pagina, task, skip};
  const principal: ModeloPrincipal = await abrirRede(ctx, 'local');
  await principal.texto('Este computador funciona sozinho').waitFor();
  expect(await pagina.getByText('Este computador é o servidor').count()).toBe(0);
  await fotografar(pagina, 'rede-sozinho');
  await pagina.route(`${ponte.url}/ponte/chamar`, async (r) => {
    const {cmd} = JSON.parse(r.request().postData() ?? '{}');
    if (cmd === 'sistema_definir_modo') return r.fulfill({json: {erro: 'Não deu para mudar.'}});
    return r.fallback();
  });
  await principal.botao('Transformar em servidor da rede').click();
  const dialogo = principal.dialogo('Transformar em servidor');
  await dialogo.botao('Transformar').click();
  await expect.poll(() => dialogo.erro.textContent()).toBe('Não deu para mudar.');
});

test('becoming the server loads the page again, which tells nothing of that step: no "Pedidos sem resposta" at the next login', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const principal = await abrirRede({ponte, pagina, task, skip}, 'local');
  await ponte.direto('rede_definir_porta', {porta: await portaLivre()}).catch(() => undefined);
  await principal.botao('Transformar em servidor da rede').click();
  const recarregada = pagina.waitForEvent('load');
  await principal.dialogo('Transformar em servidor').botao('Transformar').click();
  await recarregada;
  const perguntas: unknown[] = [];
  pagina.on('response', async (r) => {
    if (r.url().endsWith('/ponte/rede_pendentes')) perguntas.push(await r.json());
  });
  const entrada = new ModeloEntrada(pagina);
  await entrada.titulo('Entrar').waitFor();
  const depois = await entrada.entrar('admin', 'admin123');
  await expect.poll(() => perguntas.length).toBeGreaterThan(0);
  expect(perguntas).toEqual([{ok: []}]);
  expect(await depois.dialogo('Pedidos sem resposta').raiz.count()).toBe(0);
  await depois.ir('Rede');
  await pagina.getByText(/^Este computador é o servidor/).waitFor();
  await fotografar(pagina, 'rede-servidor-depois-de-transformar');
});

test('the server panel: address, terminals, and the failures of start with the session, firewall and port', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const ctx = {ponte, pagina, task, skip};
  const ultimo = '2024-05-02 14:03:09';
  await pagina.route(`${ponte.url}/ponte/rede_terminais`, (r) =>
    r.fulfill({
      json: {
        ok: [
          {
            id: 'a1',
            nome: 'CAIXA',
            ip: '192.168.0.21',
            versao: '1.0.1',
            ultimo,
            usuario: null,
            ativo: true,
            computador: 3,
          },
          {
            id: 'b2',
            nome: 'BANCADA',
            ip: '192.168.0.22',
            versao: '1.0.0',
            ultimo,
            usuario: 'Téo',
            ativo: false,
            computador: null,
          },
        ],
      },
    }),
  );
  // The firewall's answer waits for the test: meanwhile the panel's actions wait too.
  let firewalls = 0;
  let liberar = () => {};
  const liberado = new Promise<void>((fim) => (liberar = fim));
  await pagina.route(`${ponte.url}/ponte/rede_firewall`, async (r) => {
    firewalls++;
    await liberado;
    return r.fulfill({json: {erro: 'O sistema não permitiu alterar o firewall.'}});
  });
  const principal = await abrirRede(ctx, 'servidor');
  await pagina.getByText(/^Este computador é o servidor/).waitFor();
  const local = await (await pagina.request.post(`${ponte.url}/ponte/rede_local`)).json();
  const porta = local.ok?.porta ?? 7420;
  expect(await pagina.getByTestId('endereco-servidor').textContent()).toMatch(
    new RegExp(`^([\\d.]+:${porta}|Endereço na rede desconhecido · porta ${porta})$`),
  );

  const tabela = pagina.getByRole('table', {name: 'Terminais'});
  await tabela.waitFor();
  expect(await pagina.getByText('1 em uso agora').count()).toBe(1);
  const linhas = await tabela.getByRole('row').allInnerTexts();
  expect(linhas.slice(1)).toEqual([
    expect.stringMatching(
      /CAIXA\s+192\.168\.0\.21\s+—\s+1\.0\.1 ⚠\s+02\/05\/2024 14:03\s+Conectado\s+Esquecer/,
    ),
    expect.stringMatching(
      /BANCADA\s+192\.168\.0\.22\s+Téo\s+1\.0\.0\s+02\/05\/2024 14:03\s+Desconectado\s+—/,
    ),
  ]);

  // The desktop services are the program's: here they answer with an error, shown in the box.
  const inicio = pagina.getByRole('checkbox', {
    name: 'Abrir o Zantu OS ao iniciar a sessão (minimizado)',
  });
  await expect.poll(() => inicio.isEnabled()).toBe(true);
  expect(await inicio.isChecked()).toBe(false);
  await inicio.check();
  await expect.poll(() => principal.erro.textContent()).toContain('plugin_autostart_ligar');
  await expect.poll(() => inicio.isChecked()).toBe(false);

  const firewall = principal.botao('Liberar no firewall');
  await firewall.click();
  await expect.poll(() => firewall.isDisabled()).toBe(true);
  expect(await inicio.isDisabled()).toBe(true);
  await firewall.click({force: true});
  liberar();
  await expect.poll(() => firewall.isEnabled()).toBe(true);
  expect(firewalls).toBe(1);
  await expect
    .poll(() => principal.erro.textContent())
    .toBe('O sistema não permitiu alterar o firewall.');

  const salvar = principal.botao('Salvar porta');
  expect(await salvar.isDisabled()).toBe(true);
  const pedidos: unknown[] = [];
  pagina.on('request', (r) => {
    if (r.url().endsWith('/ponte/rede_definir_porta')) pedidos.push(JSON.parse(r.postData() ?? ''));
  });
  await principal.campo('Porta do servidor').fill('1000');
  await salvar.click();
  await expect.poll(() => pedidos).toEqual([{porta: 1000}]);
  await expect.poll(() => principal.erro.count()).toBe(1);

  // A known computer is forgotten from its row; the server's refusal is told in the box.
  const esquecidos: unknown[] = [];
  await pagina.route(`${ponte.url}/ponte/rede_computador_esquecer`, (r) => {
    esquecidos.push(JSON.parse(r.request().postData() ?? ''));
    return r.fulfill({json: {erro: 'Este computador já não era conhecido.'}});
  });
  await tabela.getByRole('button', {name: 'Esquecer'}).click();
  await expect.poll(() => esquecidos).toEqual([{id: 3}]);
  await expect
    .poll(() => principal.erro.textContent())
    .toBe('Este computador já não era conhecido.');
  await fotografar(pagina, 'rede-servidor');
});

test('the terminal panel: the server’s identity, another version in amber, and leaving the server', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const ctx = {ponte, pagina, task, skip};
  let conectado = true;
  await fingirTerminal(pagina, ponte, {
    modo: () => (conectado ? 'terminal' : null),
    info: () => ({ok: {...INFO_SERVIDOR, versao: '1.0.1'}}),
  });
  // No backup reminder: the two banners come from separate answers, and the last one is shown.
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) => {
    const {cmd} = JSON.parse(r.request().postData() ?? '{}');
    if (cmd !== 'backup_info') return r.fallback();
    const info = {
      pasta: '/b',
      pasta_extra: '/media/p',
      ultimo: null,
      ultimo_erro: null,
      arquivos: [],
    };
    return r.fulfill({json: {ok: info}});
  });
  await pagina.route(`${ponte.url}/ponte/rede_desconectar`, (r) => {
    conectado = false;
    return r.fulfill({json: {ok: null}});
  });
  const principal = await abrirRede(ctx, 'local');
  await pagina.getByText(/^Este computador é um terminal/).waitFor();
  const painel = pagina.locator('.pares');
  await expect.poll(() => painel.innerText()).toMatch(/Empresa\s+Oficina Modelo/);
  expect(await painel.innerText()).toMatch(
    /Servidor\s+192\.168\.0\.10:7420\s+Empresa\s+Oficina Modelo\s+Versão\s+terminal 1\.0\.0 · servidor 1\.0\.1 · atualize o terminal para a versão 1\.0\.1/,
  );
  expect(await pagina.locator('.painel-titulo .etiqueta').textContent()).toBe('Conectado');
  // The shell warned about the version too.
  expect(await principal.aviso.textContent()).toContain(
    'Este terminal está na versão 1.0.0 e o servidor na 1.0.1: até os dois ficarem na mesma versão, este terminal só consulta. Atualize o Zantu OS deste computador para a versão 1.0.1.',
  );
  await fotografar(pagina, 'rede-terminal');
  // "Sobre" on a terminal: the data are on the server.
  await principal.ir('Sobre');
  await pagina.getByText(/seus dados ficam no servidor da loja\.$/).waitFor();
  await principal.ir('Rede');
  await principal.botao('Trocar de servidor').click();
  // The safe choice has the focus: Enter goes back.
  await expect
    .poll(() => pagina.evaluate(() => document.activeElement?.textContent))
    .toBe('Voltar');
  await principal.dialogo('Trocar de servidor').botao('Desligar do servidor').click();
  await new ModeloEntrada(pagina).titulo('Bem-vindo ao Zantu OS').waitFor();
});

test('a terminal whose server is down: "Sem conexão" with the sentence alone, never the machine prefix', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const ctx = {ponte, pagina, task, skip};
  const fora =
    'SERVIDOR_INDISPONIVEL: Servidor indisponível (Timeout was reached). Confira se o computador servidor está ligado e com o Zantu OS aberto.';
  await fingirTerminal(pagina, ponte, {info: () => ({erro: fora})});
  const principal = await abrirRede(ctx, 'local');
  await pagina.getByText(/^Este computador é um terminal/).waitFor();
  await expect
    .poll(() => principal.erro.first().textContent())
    .toBe(
      'Servidor indisponível (Timeout was reached). Confira se o computador servidor está ligado e com o Zantu OS aberto.',
    );
  expect(await pagina.locator('.painel-titulo .etiqueta').textContent()).toBe('Sem conexão');
  // What is not known is said in words.
  expect(await pagina.locator('.pares').innerText()).toMatch(
    /Versão\s+terminal 1\.0\.0 · servidor: versão desconhecida$/,
  );
  // A direct call: the overlay is the business calls' to raise.
  expect(await principal.titulo('Servidor indisponível').count()).toBe(0);
  await fotografar(pagina, 'rede-terminal-sem-conexao');

  expect(await pagina.getByText(/SERVIDOR_INDISPONIVEL/).count()).toBe(0);
});

test('a terminal that finds another server where its own was says so before anything else, and connects to it when the clerk chooses', async ({
  ponte,
  pagina,
}) => {
  const outro =
    'OUTRO_SERVIDOR: O computador em 192.168.0.10:7420 é outro servidor, o de Oficina do Beto, e não o deste terminal: nada foi enviado a ele. Conecte este terminal a ele só se ele for agora o servidor da loja.';
  await fingirTerminal(pagina, ponte);
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) => r.fulfill({json: {erro: outro}}));
  const conexoes: unknown[] = [];
  await pagina.route(`${ponte.url}/ponte/rede_conectar`, (r) => {
    conexoes.push(r.request().postDataJSON());
    return r.fulfill({json: {erro: 'Este endereço não é um servidor do Zantu OS.'}});
  });
  await pagina.goto(ponte.url);
  const aviso = pagina.getByRole('alertdialog');
  await aviso.getByText('Outro servidor neste endereço').waitFor();
  expect(await aviso.innerText()).toContain('o de Oficina do Beto');
  expect(await pagina.getByText(/OUTRO_SERVIDOR/).count()).toBe(0);
  expect(await pagina.getByText(/Não foi possível abrir o programa/).count()).toBe(0);
  await fotografar(pagina, 'rede-outro-servidor');
  await aviso.getByRole('button', {name: 'Conectar a este servidor'}).click();
  await aviso.getByText('Este endereço não é um servidor do Zantu OS.').waitFor();
  expect(conexoes).toEqual([{endereco: '192.168.0.10:7420', novo: true}]);
});
