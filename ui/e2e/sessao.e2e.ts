// A clerk's write and the session it runs in: the request key that belongs to the action, the
// screen kept when the server ends the session, and the screens that recover once it answers.
import type {Page} from 'playwright-core';

import {Ponte, expect, fotografar, test} from './apoio/ambiente';
import {INFO_SERVIDOR, conectarTerminal, iniciarServidor, terminalDoTeste} from './apoio/terminal';
import {ModeloClientes} from './modelos/ModeloClientes';
import {ModeloPdv} from './modelos/ModeloPdv';
import {ModeloPrincipal} from './modelos/ModeloPrincipal';

const FORA_DO_AR =
  'SERVIDOR_INDISPONIVEL: Servidor indisponível (o servidor não respondeu em 30 s). O servidor pode ter registrado o pedido: repetir a mesma ação nesta tela é seguro.';

/** The business calls the page sends, as sent: their command and request key. */
function anotarChamadas(pagina: Page) {
  const chamadas: {cmd: string; chave?: string}[] = [];
  pagina.on('request', (r) => {
    if (!r.url().endsWith('/ponte/chamar')) return;
    const {cmd, chave} = JSON.parse(r.postData() ?? '{}');
    chamadas.push({cmd, chave});
  });
  return (cmd: string) => chamadas.filter((c) => c.cmd === cmd).map((c) => c.chave);
}

test('a session the server ended under a typed form: the form kept, the login over it, the save made once', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const {servidor, endereco} = await iniciarServidor({ponte, pagina, task, skip});
  try {
    const bia = await servidor.criarUsuario('Bia', 'bia', 'atendente', 'bia12345');
    const chaves = anotarChamadas(pagina);
    const tela = await conectarTerminal(pagina, ponte, endereco);
    const principal = await tela.entrar('bia', 'bia12345');
    await principal.ir('Clientes');
    await principal.botao('+ Novo cliente').click();
    const form = principal.dialogo('Novo cliente');
    await form.campo('Nome *').fill('Carla Nogueira');
    await form.campo('Telefone').pressSequentially('11987654321');

    // The owner changes Bia's password at the server while she types: her session ends there.
    await servidor.chamar('usuario_salvar', {
      u: {
        id: bia,
        nome: 'Bia',
        login: 'bia',
        perfil: 'atendente',
        ativo: true,
        comissao_padrao_pct: 0,
        senha: 'nova5678',
      },
    });
    await form.botao('Salvar').click();
    const login = principal.reentrada;
    await login.raiz.waitFor();
    // The core words it ("Sua senha foi alterada. ..." where it tells the reasons apart).
    expect(await principal.motivoReentrada.textContent()).toMatch(
      /^(Sua senha foi alterada|Sessão expirada)\. Entre novamente\.$/,
    );
    expect(await login.campo('Usuário').inputValue()).toBe('bia');
    // What was typed is still there, under the login.
    expect(await form.campo('Nome *').inputValue()).toBe('Carla Nogueira');
    expect(await form.campo('Telefone').inputValue()).toBe('(11) 9 8765-4321');
    await fotografar(pagina, 'sessao-login-sobre-formulario');

    // The old password is refused in the dialog; the new one resumes the save, run once.
    await login.campo('Senha').fill('bia12345');
    await login.botao('Entrar').click();
    await expect.poll(() => login.erro.count()).toBe(1);
    await principal.entrarDeNovo('nova5678');
    await form.raiz.waitFor({state: 'detached'});
    const clientes = await servidor.chamar('clientes_listar', {busca: 'Carla'});
    expect(clientes.map((c) => c.nome)).toEqual(['Carla Nogueira']);
    // Both tries of the save carried the same key: the action's.
    const enviadas = chaves('cliente_salvar');
    expect(enviadas).toHaveLength(2);
    expect(enviadas[0]).toMatch(/^[A-Za-z0-9]{24}-1$/);
    expect(enviadas[1]).toBe(enviadas[0]);
    // The next client is another action: another key.
    const detalhe = principal.dialogo('Carla Nogueira');
    await detalhe.raiz.waitFor();
    await pagina.keyboard.press('Escape');
    await detalhe.raiz.waitFor({state: 'detached'});
    await principal.botao('+ Novo cliente').click();
    await form.campo('Nome *').fill('Davi Lima');
    await form.botao('Salvar').click();
    await form.raiz.waitFor({state: 'detached'});
    expect(chaves('cliente_salvar')[2]).not.toBe(enviadas[0]);
  } finally {
    await servidor.parar();
  }
});

test('a doubtful sale: the cart stays while the clerk looks at "Vendas" and elsewhere, the same Finalizar sends the same key, a new cart a new one', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  // The server the test plays records the first sale and loses its answer, and answers a key it
  // has seen with what it recorded, as the real one does.
  const respostas = new Map<string, unknown>();
  let perder = true;
  const chaves = anotarChamadas(pagina);
  const tela = await terminalDoTeste({ponte, pagina, task, skip}, async (cmd, r) => {
    const {chave} = JSON.parse(r.request().postData() ?? '{}');
    if (cmd !== 'venda_finalizar') return r.fallback();
    if (respostas.has(chave)) return r.fulfill({json: respostas.get(chave)});
    const corpo = await (await r.fetch()).json();
    respostas.set(chave, corpo);
    if (perder) {
      perder = false;
      return r.fulfill({json: {erro: FORA_DO_AR}});
    }
    return r.fulfill({json: corpo});
  });
  await tela.entrar('admin', 'admin123');
  const pdv = new ModeloPdv(pagina);
  await pdv.ir('Venda balcão');
  const avulso = async () => {
    await pdv.adicionarAvulso('Capa de silicone', '79,90');
    await pdv.lancar('Dinheiro', '79,90');
  };
  await avulso();
  const carrinho = await pdv.lerCarrinho();

  await pdv.botao('Finalizar venda').click();
  const aviso = pdv.titulo('Servidor indisponível');
  await aviso.waitFor();
  await aviso.waitFor({state: 'detached', timeout: 15_000});
  await expect
    .poll(() => pdv.erro.textContent())
    .toBe(
      'Servidor indisponível (o servidor não respondeu em 30 s). O servidor pode ter registrado o pedido: repetir a mesma ação nesta tela é seguro.',
    );

  // The clerk checks the sales: the sale is there; the cart waits for him, here and after
  // another screen.
  await pdv.aba('Vendas');
  await pdv.vendas.getByRole('row').nth(1).waitFor();
  expect(await pdv.vendas.getByRole('row').count()).toBe(2);
  await pdv.aba('Nova venda');
  expect(await pdv.lerCarrinho()).toEqual(carrinho);
  await pdv.ir('Início');
  await pdv.ir('Venda balcão');
  expect(await pdv.lerCarrinho()).toEqual(carrinho);
  expect(await pdv.saldo.innerText()).toMatch(/^Pago/);
  await fotografar(pagina, 'sessao-carrinho-mantido');

  // The same Finalizar: the same key, answered with the sale already made.
  await pdv.botao('Finalizar venda').click();
  const concluida = pdv.venda('Venda nº 1 concluída');
  await concluida.raiz.waitFor();
  await concluida.botao('Nova venda').click();
  expect(await pdv.texto('Leia o código de barras ou busque o item acima.').count()).toBe(1);

  // The next customer buys the same: a new cart, a new key, a second sale.
  await avulso();
  await pdv.botao('Finalizar venda').click();
  await pdv.venda('Venda nº 2 concluída').raiz.waitFor();
  const [primeira, repetida, outra] = chaves('venda_finalizar');
  expect(repetida).toBe(primeira);
  expect(outra).not.toBe(primeira);
  expect((await ponte.chamar('vendas_listar', {inicio: '', fim: '2999-12-31'})).length).toBe(2);
});

test('the loads that failed while the server was down run again when it answers', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  let noAr = true;
  const tela = await terminalDoTeste(
    {ponte, pagina, task, skip},
    (cmd, r) =>
      noAr || cmd === 'auth_entrar' ? r.fallback() : r.fulfill({json: {erro: FORA_DO_AR}}),
    {info: () => (noAr ? {ok: INFO_SERVIDOR} : {erro: FORA_DO_AR})},
  );
  await ModeloClientes.semearCliente(ponte, 'Elisa Prado');
  const principal: ModeloPrincipal = await tela.entrar('admin', 'admin123');
  await principal.ir('Início');

  noAr = false;
  await principal.ir('Clientes');
  const aviso = principal.titulo('Servidor indisponível');
  await aviso.waitFor();
  noAr = true;
  await aviso.waitFor({state: 'detached', timeout: 15_000});
  // The list that failed under the overlay is asked again, without a click.
  await pagina.getByText('Elisa Prado', {exact: true}).waitFor();
});

test('a sale answered while the clerk looks at "Vendas": back on the cart it shows finished, and meanwhile no second Finalizar', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  let soltar: () => void = () => undefined;
  const solta = new Promise<void>((r) => (soltar = r));
  await pagina.route(`${ponte.url}/ponte/chamar`, async (r) => {
    if (JSON.parse(r.request().postData() ?? '{}').cmd === 'venda_finalizar') await solta;
    await r.fallback();
  });
  const pdv = await ModeloPdv.abrir(pagina, ponte.url);
  await pdv.botao('+ Item avulso (fora do catálogo)').click();
  const d = pdv.dialogo('Item avulso');
  await d.preencher({Descrição: 'Troca de tela', 'Valor unitário': '350,00'});
  await d.botao('Adicionar').click();
  await pdv.lancar('Dinheiro', '350,00');
  await pdv.botao('Finalizar venda').click();

  await pdv.aba('Vendas');
  await pdv.aba('Nova venda');
  expect(await pdv.botao('Finalizar venda').isDisabled()).toBe(true);
  soltar();
  await pdv.venda('Venda nº 1 concluída').raiz.waitFor();
  await pdv.venda('Venda nº 1 concluída').botao('Nova venda').click();
  await pdv.texto('Leia o código de barras ou busque o item acima.').waitFor();
  expect((await ponte.chamar('vendas_listar', {inicio: '', fim: '2999-12-31'})).length).toBe(1);
});

test('the cart edited after a doubtful sale: the recorded sale is shown, the edited cart goes out only when the clerk makes a new sale of it, and a cart cleared in doubt is asked about at once', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  // The server the test plays records the first sale and loses its answer; the same key with
  // other arguments is refused as the real one refuses it, naming the sale it recorded.
  const gravadas = new Map<string, {args: string; id: number}>();
  let perder = true;
  const chaves = anotarChamadas(pagina);
  // What the terminal is asked about its pending writes, and what it answers next; the keys the
  // page says it has shown.
  const perguntas: string[][] = [];
  const respostas: {chave: string; texto: string}[] = [];
  const mostradas: string[][] = [];
  pagina.on('request', (r) => {
    if (r.url().endsWith('/ponte/rede_mostradas')) mostradas.push(r.postDataJSON().mostradas);
  });
  await pagina.route(`${ponte.url}/ponte/rede_pendentes`, (r) => {
    perguntas.push(JSON.parse(r.request().postData() ?? '{}').retidas ?? []);
    return r.fulfill({json: {ok: respostas.splice(0)}});
  });
  const tela = await terminalDoTeste({ponte, pagina, task, skip}, async (cmd, r) => {
    const pedido = JSON.parse(r.request().postData() ?? '{}');
    if (cmd !== 'venda_finalizar') return r.fallback();
    const args = JSON.stringify(pedido.args);
    const antes = gravadas.get(pedido.chave);
    if (antes && antes.args !== args) {
      return r.fulfill({
        json: {
          erro: `REGISTRADO_ANTES:${antes.id}: A venda anterior já foi registrada (Venda nº 1) antes da alteração. Confira em Vendas.`,
        },
      });
    }
    const corpo = await (await r.fetch()).json();
    gravadas.set(pedido.chave, {args, id: corpo.ok});
    if (perder) {
      perder = false;
      return r.fulfill({json: {erro: FORA_DO_AR}});
    }
    return r.fulfill({json: corpo});
  });
  await tela.entrar('admin', 'admin123');
  // The login asks.
  await expect.poll(() => perguntas.length).toBe(1);
  const pdv = new ModeloPdv(pagina);
  await pdv.ir('Venda balcão');
  const avulso = (valor: string) => pdv.adicionarAvulso('Capa de silicone', valor);
  await avulso('79,90');
  await pdv.lancar('Dinheiro', '79,90');
  await pdv.botao('Finalizar venda').click();
  const aviso = pdv.titulo('Servidor indisponível');
  await aviso.waitFor();
  await aviso.waitFor({state: 'detached', timeout: 15_000});
  // The server answers again: the page asks, leaving out the cart it still holds.
  const [primeira] = chaves('venda_finalizar');
  await expect.poll(() => perguntas.at(-1)).toEqual([primeira!.replace(/-1$/, '')]);

  // The customer adds a second item; Finalizar, twice: the sale recorded before is shown.
  await avulso('10,00');
  await pdv.lancar('Dinheiro', '10,00');
  for (let vez = 0; vez < 2; vez++) {
    await pdv.botao('Finalizar venda').click();
    const registrada = pdv.venda('Venda nº 1 já registrada');
    await registrada.raiz.waitFor();
    await pagina
      .getByText(
        'Esta venda foi registrada antes da alteração do carrinho, que não foi registrado.',
        {
          exact: false,
        },
      )
      .waitFor();
    if (vez === 0) {
      await fotografar(pagina, 'sessao-venda-ja-registrada');
      await pagina.keyboard.press('Escape');
      await registrada.raiz.waitFor({state: 'detached'});
    }
  }
  expect((await ponte.chamar('vendas_listar', {inicio: '', fim: '2999-12-31'})).length).toBe(1);
  await pdv.venda('Venda nº 1 já registrada').botao('Registrar o carrinho como nova venda').click();
  await pdv.venda('Venda nº 2 concluída').raiz.waitFor();
  const enviadas = chaves('venda_finalizar');
  expect(enviadas.slice(0, 3)).toEqual([primeira, primeira, primeira]);
  expect(enviadas[3]).not.toBe(primeira);
  expect((await ponte.chamar('vendas_listar', {inicio: '', fim: '2999-12-31'})).length).toBe(2);
  await pdv.venda('Venda nº 2 concluída').botao('Nova venda').click();

  // A cart cleared while its sale is in doubt: the terminal asks at once, on this screen, and
  // no longer leaves it out.
  perder = true;
  await avulso('5,00');
  await pdv.lancar('Dinheiro', '5,00');
  await pdv.botao('Finalizar venda').click();
  await aviso.waitFor();
  await aviso.waitFor({state: 'detached', timeout: 15_000});
  const terceira = chaves('venda_finalizar').at(-1)!;
  await expect.poll(() => perguntas.at(-1)).toEqual([terceira.replace(/-1$/, '')]);
  const feitas = perguntas.length;
  // Told twice before the dialog is drawn (a second question came first): shown once.
  const contada = {
    chave: terceira,
    texto: 'A venda de R$ 5,00 enviada às 10:31 foi registrada (Venda nº 3).',
  };
  respostas.push(contada, contada);
  await pdv.botao('Limpar').click();
  const pedidos = pdv.dialogo('Pedidos sem resposta');
  await pedidos.texto(contada.texto).waitFor();
  expect(await pedidos.raiz.locator('li').count()).toBe(1);
  expect(perguntas.length).toBe(feitas + 1);
  expect(perguntas.at(-1)).toEqual([]);
  // Drawn, it is seen at the clerk's next input: the page says so with its key then, not before.
  await pagina.waitForTimeout(300);
  expect(mostradas.some((m) => m.includes(terceira))).toBe(false);
  await pagina.keyboard.press('Shift');
  await expect.poll(() => mostradas.some((m) => m.includes(terceira))).toBe(true);
  await fotografar(pagina, 'sessao-carrinho-limpo-conferido');
});

test('a sale recorded whose number could not be read: its dialog says it was recorded and no doubt beside it, then the number once, the notice gone', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  // The server the test plays records the sale and answers it, then is away for the dialog's
  // reading of it.
  let leituras = 0;
  let liberar = () => undefined as void;
  const voltou = new Promise<void>((r) => (liberar = r));
  const tela = await terminalDoTeste({ponte, pagina, task, skip}, async (cmd, r) => {
    if (cmd === 'venda_obter' && ++leituras === 1) return r.fulfill({json: {erro: FORA_DO_AR}});
    // Its reading again waits until the test lets the server answer.
    if (cmd === 'venda_obter') await voltou;
    return r.fallback();
  });
  await tela.entrar('admin', 'admin123');
  const pdv = new ModeloPdv(pagina);
  await pdv.ir('Venda balcão');
  await pdv.adicionarAvulso('Capa de silicone', '79,90');
  await pdv.lancar('Dinheiro', '79,90');
  await pdv.botao('Finalizar venda').click();
  const concluida = pdv.venda('Venda concluída');
  await concluida
    .texto('A venda foi registrada. O número e o cupom aparecem aqui assim que puderem ser lidos.')
    .waitFor();
  // One message: no error box, and no server doubt, in the dialog or on the screen behind it.
  expect(await concluida.raiz.locator('[role=alert]').count()).toBe(0);
  expect(await pagina.getByText('pode ter registrado', {exact: false}).count()).toBe(0);
  await pdv.titulo('Servidor indisponível').waitFor({state: 'detached', timeout: 15_000});
  await fotografar(pagina, 'sessao-venda-sem-numero');
  // The server answers again: the reading runs again, the number comes and the notice goes.
  liberar();
  const numerada = pdv.venda('Venda nº 1 concluída');
  await numerada.raiz.waitFor({timeout: 15_000});
  expect(await pagina.getByText('O número e o cupom aparecem aqui', {exact: false}).count()).toBe(
    0,
  );
  expect(await pagina.getByText('concluída', {exact: false}).count()).toBe(1);
  expect(leituras).toBe(2);
});

test('a terminal that could not ask what became of its unanswered writes says why over the screen, until OK', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await pagina.route(`${ponte.url}/ponte/rede_pendentes`, (r) =>
    r.fulfill({json: {erro: 'Falha ao ler o banco de dados.'}}),
  );
  const tela = await terminalDoTeste({ponte, pagina, task, skip}, (_cmd, r) => r.fallback());
  const principal = await tela.entrar('admin', 'admin123');
  const pedidos = principal.dialogo('Pedidos sem resposta');
  await pedidos.raiz.waitFor();
  expect(await pedidos.erro.allTextContents()).toEqual([
    'Não foi possível conferir os pedidos sem resposta: Falha ao ler o banco de dados.',
  ]);
  expect(
    await pedidos.texto('Estes pedidos ficaram sem resposta. O servidor conferiu:').count(),
  ).toBe(0);
  await fotografar(pagina, 'sessao-pedidos-sem-resposta-falha');
  await pedidos.botao('OK').click();
  await pedidos.raiz.waitFor({state: 'detached'});
});

test('"Limpar" right after the server restarted: the session it ended brings the login over the screen, and the next login tells the sale', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  const inicio = await iniciarServidor({ponte, pagina, task, skip});
  let servidor = inicio.servidor;
  // The terminal gives up on a request after 2 s, so that its sale is soon in doubt.
  const terminal = await Ponte.iniciar(undefined, 0, {ZANTU_PONTE_PRAZO_MS: '2000'});
  try {
    const tela = await conectarTerminal(pagina, terminal, inicio.endereco);
    await tela.entrar('admin', 'admin123');
    const pdv = new ModeloPdv(pagina);
    await pdv.ir('Venda balcão');
    await pdv.adicionarAvulso('Capa de silicone', '79,90');
    await pdv.lancar('Dinheiro', '79,90');

    // The server's computer freezes with the sale in its socket, and is restarted: its sessions
    // are gone, the sale was never read.
    servidor.congelar();
    await pdv.botao('Finalizar venda').click();
    const aviso = pdv.titulo('Servidor indisponível');
    await aviso.waitFor();
    await servidor.matar();
    servidor = await Ponte.iniciar(servidor.dados);
    await aviso.waitFor({state: 'detached', timeout: 20_000});
    expect(await pdv.reentrada.raiz.count()).toBe(0);

    // The clerk clears the cart: the terminal asks about its sale, the server no longer knows the
    // session, and the login comes over the screen, which stays.
    await pdv.botao('Limpar').click();
    await pdv.reentrada.raiz.waitFor();
    expect(await pdv.motivoReentrada.textContent()).toBe(
      'O servidor não reconhece mais esta sessão (ele pode ter sido reiniciado). Entre novamente.',
    );
    expect(await pdv.reentrada.campo('Usuário').inputValue()).toBe('admin');
    expect(await pdv.texto('Leia o código de barras ou busque o item acima.').count()).toBe(1);
    await fotografar(pagina, 'sessao-limpar-apos-reinicio');

    // After the login the sale is told once, and nothing was recorded.
    await pdv.entrarDeNovo('admin123');
    const pedidos = pdv.dialogo('Pedidos sem resposta');
    await pedidos.raiz.waitFor();
    expect(await pedidos.raiz.textContent()).toContain('A venda de R$ 79,90');
    await fotografar(pagina, 'sessao-limpar-apos-reinicio-conferido');
    await pedidos.botao('OK').click();
    await pedidos.raiz.waitFor({state: 'detached'});
    await servidor.chamar('auth_entrar', {login: 'admin', senha: 'admin123'});
    expect(await servidor.chamar('vendas_listar', {inicio: '', fim: '2999-12-31'})).toEqual([]);
  } finally {
    await terminal.parar();
    await servidor.parar();
  }
});
