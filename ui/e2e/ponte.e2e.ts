import type {Page} from 'playwright-core';

import {ModeloVitrine} from './modelos/ModeloVitrine';
import {expect, test} from './apoio/ambiente';

type Resultado = {ok: unknown} | {erro: unknown; eventos: string[]};

/** Runs one business command through the page's own `executar`, noting the window events. */
function executarNaPagina(pagina: Page, cmd: string, args?: object): Promise<Resultado> {
  return pagina.evaluate(
    async ([cmd, args]) => {
      const eventos: string[] = [];
      for (const nome of ['zevuruz-servidor-indisponivel', 'zevuruz-sessao-expirada']) {
        window.addEventListener(nome, () => eventos.push(nome));
      }
      const v = (window as any).vitrine;
      try {
        return {ok: await v.executar(cmd, args)};
      } catch (e) {
        return {erro: e, eventos};
      }
    },
    [cmd, args] as const,
  );
}

test('a business command round-trips through executar', async ({ponte, pagina}) => {
  await ponte.primeiroUso();
  await ModeloVitrine.abrir(pagina, ponte.url);
  // The harness keeps the administrator's session from the first-run steps.
  const r = await executarNaPagina(pagina, 'usuarios_listar', {});
  expect(r).toEqual({
    ok: [
      {
        id: 1,
        nome: 'Ana Admin',
        login: 'admin',
        perfil: 'administrador',
        ativo: true,
        comissao_padrao_pct: 0,
      },
    ],
  });
  const semArgs = await executarNaPagina(pagina, 'ping');
  expect(semArgs).toEqual({ok: true});
  const falha = await executarNaPagina(pagina, 'cliente_obter', {id: 'x'});
  expect(falha).toMatchObject({eventos: []});
  expect((falha as {erro: string}).erro).toMatch(/^Parâmetro "id" inválido: /);
});

test.for<[string, string, string[]]>([
  [
    'SESSAO_EXPIRADA: Sessão expirada. Entre novamente.',
    'Sessão expirada. Entre novamente.',
    ['zevuruz-sessao-expirada'],
  ],
  [
    'SERVIDOR_INDISPONIVEL: O servidor não respondeu.',
    'O servidor não respondeu.',
    ['zevuruz-servidor-indisponivel'],
  ],
  ['SERVIDOR_INDISPONIVEL', 'SERVIDOR_INDISPONIVEL', ['zevuruz-servidor-indisponivel']],
  ['Falhou: SESSAO_EXPIRADA: x', 'Falhou: SESSAO_EXPIRADA: x', []],
])('the error %s raises its event', async ([erro, texto, eventos], {ponte, pagina}) => {
  await ModeloVitrine.abrir(pagina, ponte.url);
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) => r.fulfill({json: {erro}}));
  expect(await executarNaPagina(pagina, 'ping')).toEqual({erro: texto, eventos});
});

test('direct calls keep their prefix and raise no event', async ({ponte, pagina}) => {
  await ModeloVitrine.abrir(pagina, ponte.url);
  await pagina.route(`${ponte.url}/ponte/rede_conectar`, (r) =>
    r.fulfill({json: {erro: 'SERVIDOR_INDISPONIVEL: Sem resposta.'}}),
  );
  const r = await pagina.evaluate(async () => {
    let eventos = 0;
    window.addEventListener('zevuruz-servidor-indisponivel', () => eventos++);
    try {
      await (window as any).vitrine.invocar('rede_conectar', {endereco: '127.0.0.1'});
      return {eventos};
    } catch (e) {
      return {erro: e, eventos};
    }
  });
  expect(r).toEqual({erro: 'SERVIDOR_INDISPONIVEL: Sem resposta.', eventos: 0});
});

test('inside the program the page talks through the Qt channel', async ({ponte, pagina}) => {
  // A stand-in for the program's channel: it runs the command on the harness and answers with the
  // signal, the call's id and JSON as text, in the opposite order from the calls.
  await pagina.addInitScript(() => {
    (window as any).qt = {webChannelTransport: {}};
  });
  await pagina.route(`${ponte.url}/qwebchannel.js`, (r) =>
    r.fulfill({
      contentType: 'text/javascript',
      body: `
        window.QWebChannel = function (transporte, pronto) {
          const ouvintes = [];
          const pendentes = [];
          const ponte = {
            invocar(id, nome, argsJson) {
              window.__chamadas = (window.__chamadas || 0) + 1;
              window.__ids = (window.__ids || []).concat(typeof id);
              pendentes.push(fetch('/ponte/' + nome, {method: 'POST', body: argsJson})
                .then((r) => r.json())
                .then((c) => () => ouvintes.forEach((f) => 'ok' in c
                  ? f(id, true, JSON.stringify(c.ok))
                  : f(id, false, JSON.stringify(c.erro)))));
              if (pendentes.length === 2) Promise.all(pendentes.splice(0)).then((fs) => fs.reverse().forEach((f) => f()));
            },
            concluido: {connect(f) { ouvintes.push(f); }},
          };
          setTimeout(() => pronto({objects: {ponte}}));
        };`,
    }),
  );
  await ponte.primeiroUso();
  const esperado = await ponte.chamar('sistema_estado');
  await ModeloVitrine.abrir(pagina, ponte.url);
  const r = await pagina.evaluate(async () => {
    const v = (window as any).vitrine;
    const [estado, falha] = await Promise.allSettled([
      v.executar('sistema_estado', {}),
      v.executar('cliente_obter', {id: 999}),
    ]);
    return {estado, falha, chamadas: (window as any).__chamadas, ids: (window as any).__ids};
  });
  expect(r).toEqual({
    estado: {status: 'fulfilled', value: esperado},
    falha: {status: 'rejected', reason: expect.stringContaining('Cliente')},
    chamadas: 2,
    // The program's slot takes the id as a text.
    ids: ['string', 'string'],
  });
});
