// A terminal whose server the test plays: the page's network commands answered by routes, the
// business commands still run by the harness on its own data.
import type {Page, Route} from 'playwright-core';

import type {InfoServidor} from '../../src/ponte';
import {ModeloEntrada} from '../modelos/ModeloEntrada';
import {type Ambiente, Ponte, conectaTerminais, portaLivre, pular} from './ambiente';

export const ENDERECO_SERVIDOR = '192.168.0.10:7420';

export const INFO_SERVIDOR: InfoServidor = {
  produto: 'zevuruz',
  versao: '1.0.0',
  empresa: 'Oficina Modelo',
  porta: 7420,
};

export interface TerminalFingido {
  /** The mode `rede_local` reports, asked on each call (null once the terminal left its server). */
  modo?: () => 'terminal' | null;
  /** What `rede_info_servidor` answers, asked on each call: the server's identity or an error. */
  info?: () => {ok: InfoServidor} | {erro: string};
}

export async function fingirTerminal(
  pagina: Page,
  ponte: Ponte,
  {modo = () => 'terminal', info = () => ({ok: INFO_SERVIDOR})}: TerminalFingido = {},
): Promise<void> {
  await pagina.route(`${ponte.url}/ponte/rede_local`, (r) =>
    r.fulfill({
      json: {
        ok: {
          modo: modo(),
          servidor: ENDERECO_SERVIDOR,
          porta: 7420,
          rodando: false,
          ip: null,
          nome_computador: 'CAIXA',
          versao: '1.0.0',
        },
      },
    }),
  );
  await pagina.route(`${ponte.url}/ponte/rede_info_servidor`, (r) => r.fulfill({json: info()}));
}

/** What a test's context offers for skipping it. */
interface Contexto {
  task: {name: string};
  skip: () => void;
}

/**
 * A terminal whose server the test plays, at its login screen: `chamar` goes through `servidor`,
 * which answers or lets the harness run the command on its own data.
 */
export async function terminalDoTeste(
  {ponte, pagina, task, skip}: Ambiente & Contexto,
  servidor: (cmd: string, r: Route) => Promise<void> | void,
  fingido: TerminalFingido = {},
): Promise<ModeloEntrada> {
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo')))
    pular({task, skip}, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  await fingirTerminal(pagina, ponte, fingido);
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) =>
    servidor(JSON.parse(r.request().postData() ?? '{}').cmd, r),
  );
  return ModeloEntrada.abrir(pagina, ponte.url, 'Entrar');
}

/**
 * A real server beside the fixture's harness: a second harness on a fresh data folder, its first
 * run done (admin / admin123), serving on a free port of loopback. The test stops it.
 */
export async function iniciarServidor(
  ctx: Ambiente & Contexto,
): Promise<{servidor: Ponte; endereco: string}> {
  if (!(await conectaTerminais(ctx.ponte))) pular(ctx, 'falta rede_conectar na ponte');
  const porta = await portaLivre();
  const servidor = await Ponte.iniciar();
  try {
    await servidor.primeiroUso();
    await servidor.direto('rede_definir_porta', {porta});
    await servidor.chamar('sistema_definir_modo', {modo: 'servidor'});
  } catch (e) {
    await servidor.parar();
    throw e;
  }
  return {servidor, endereco: `127.0.0.1:${porta}`};
}

/** The page makes the fixture's harness a terminal of the server at `endereco`: its login. */
export async function conectarTerminal(
  pagina: Page,
  ponte: Ponte,
  endereco: string,
): Promise<ModeloEntrada> {
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Bem-vindo ao Zantu OS');
  await tela.escolherModo('Terminal');
  await tela.campo('Ou digite o endereço do servidor').fill(endereco);
  await tela.botao('Conectar').click();
  await tela.titulo('Entrar').waitFor();
  return tela;
}
