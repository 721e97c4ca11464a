// The one fixture of the browser tests: the bridge harness on a fresh data folder, and a page of
// Debian's chromium (1240 × 800, the window's size) pointed at it.
import {type ChildProcess, execFileSync, spawn} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {extname, join} from 'node:path';
import {request} from 'node:http';
import {createServer} from 'node:net';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';
import {type Browser, type Page, chromium} from 'playwright-core';
import {afterAll, test as base} from 'vitest';

import type {Perfil} from '../../src/ponte';
import type {SemArgs} from '../../src/ponte/comandos/definicao';
import type {ArgsDe, NomeComando, RespostaDe} from '../../src/ponte/invocar';

/** What a test's context offers for skipping it. */
interface Contexto {
  task: {name: string};
  skip: () => void;
}

const RAIZ = fileURLToPath(new URL('../../..', import.meta.url));
const HARNESS = process.env.ZANTU_PONTE ?? join(RAIZ, 'build', 'zantu-ponte');
const CHROMIUM = process.env.ZANTU_CHROMIUM ?? '/usr/bin/chromium';
const VITRINE = join(RAIZ, 'build', 'ui-vitrine');
export const TELAS = join(RAIZ, 'build', 'telas');

/** A command's argument object, which may be left out when the command takes none. */
type Argumento<N extends NomeComando> = SemArgs extends ArgsDe<N> ? [ArgsDe<N>?] : [ArgsDe<N>];

/**
 * One call to the harness, on a connection of its own: the harness closes a kept connection after
 * a few idle seconds, and a call sent on it at that moment, on a loaded machine, finds it closed.
 * Its answer's `ok`, or the error text thrown.
 */
function postar(url: string, args: object): Promise<unknown> {
  const corpo = JSON.stringify(args);
  return new Promise((aceitar, recusar) => {
    const pedido = request(
      url,
      {
        method: 'POST',
        agent: false,
        headers: {'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(corpo)},
      },
      (resposta) => {
        let texto = '';
        resposta.setEncoding('utf8');
        resposta.on('data', (parte: string) => (texto += parte));
        resposta.on('error', recusar);
        resposta.on('end', () => {
          try {
            const lido = JSON.parse(texto) as {ok?: unknown; erro?: string};
            if ('erro' in lido) recusar(new Error(lido.erro));
            else aceitar(lido.ok);
          } catch (e) {
            recusar(e instanceof Error ? e : new Error(String(e)));
          }
        });
      },
    );
    pedido.on('error', recusar);
    pedido.end(corpo);
  });
}

export class Ponte {
  private constructor(
    readonly url: string,
    private readonly processo: ChildProcess,
    private readonly pasta: string,
  ) {}

  /**
   * A harness on a fresh data folder, or on `pasta` again (a restart) and a fixed `porta`, with the
   * harness's knobs of `ambiente` (ZANTU_PONTE_PRAZO_MS: a terminal's deadline).
   */
  static async iniciar(
    pasta?: string,
    porta = 0,
    ambiente: Record<string, string> = {},
  ): Promise<Ponte> {
    if (!existsSync(HARNESS)) throw new Error(`${HARNESS} não existe: rode make build antes`);
    pasta ??= mkdtempSync(join(tmpdir(), 'zantu-e2e-'));
    const processo = spawn(HARNESS, ['--porta', String(porta)], {
      env: {
        ...process.env,
        ProgramData: pasta,
        TZ: 'America/Sao_Paulo',
        ZANTU_UI_DIST: join(RAIZ, 'ui', 'dist'),
        ...ambiente,
      },
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const linhas = createInterface({input: processo.stdout!});
    const ligada = await new Promise<number>((resolve, reject) => {
      const limite = setTimeout(() => reject(new Error('zantu-ponte não disse sua porta')), 20_000);
      processo.once('exit', (c) => reject(new Error(`zantu-ponte saiu com ${c}`)));
      linhas.once('line', (l) => {
        clearTimeout(limite);
        const m = /^porta (\d+)$/.exec(l);
        if (m) resolve(Number(m[1]));
        else reject(new Error(`primeira linha inesperada: ${l}`));
      });
    });
    return new Ponte(`http://127.0.0.1:${ligada}`, processo, pasta);
  }

  get dados(): string {
    return this.pasta;
  }

  /** A direct command of the bridge: its answer, or the error text thrown. */
  async direto<T = unknown>(nome: string, args: object = {}): Promise<T> {
    return (await postar(`${this.url}/ponte/${nome}`, args)) as T;
  }

  /** Whether this build's core knows the business command: it is run, so ask only of readers. */
  async conhece(cmd: string): Promise<boolean> {
    try {
      await this.enviar(cmd, {});
      return true;
    } catch (e) {
      return !String(e).includes(`Comando desconhecido: ${cmd}`);
    }
  }

  /** The company's name straight into the settings, for builds whose core lacks empresa_salvar. */
  private gravarNomeEmpresa(nome: string): void {
    const banco = join(this.pasta, 'Zantu OS', 'zevuruz.db');
    const valor = nome.replaceAll("'", "''");
    execFileSync('sqlite3', [
      '-cmd',
      '.timeout 5000',
      banco,
      `INSERT INTO config (chave, valor) VALUES ('empresa.nome_fantasia', '${valor}') ` +
        'ON CONFLICT (chave) DO UPDATE SET valor = excluded.valor',
    ]);
  }

  /** Records the company; false when neither the core nor the sqlite3 tool can. */
  async gravarEmpresa(nome: string): Promise<boolean> {
    try {
      await this.chamar('empresa_salvar', {e: {nome_fantasia: nome}});
      return true;
    } catch (e) {
      if (!String(e).includes('Comando desconhecido')) throw e;
    }
    try {
      this.gravarNomeEmpresa(nome);
      return true;
    } catch {
      return false;
    }
  }

  /** A business command sent straight to the harness, as seeding does. */
  chamar<N extends NomeComando>(cmd: N, ...args: Argumento<N>): Promise<RespostaDe<N>> {
    return this.enviar(cmd, args[0] ?? {}) as Promise<RespostaDe<N>>;
  }

  /** Any business command by name, known to this build of the core or not. */
  private enviar(cmd: string, args: object): Promise<unknown> {
    return postar(`${this.url}/ponte/chamar`, {cmd, args});
  }

  /** The first-run steps: mode, company, first administrator (logged in). */
  async primeiroUso(): Promise<void> {
    await this.chamar('sistema_definir_modo', {modo: 'local'});
    // The company record's commands are not in every build of the core yet.
    await this.gravarEmpresa('Oficina Modelo');
    await this.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  }

  /** A user made by the logged-in administrator; answers the new id. */
  async criarUsuario(nome: string, login: string, perfil: Perfil, senha = 'senha123') {
    return this.chamar('usuario_salvar', {
      u: {id: null, nome, login, perfil, ativo: true, comissao_padrao_pct: 0, senha},
    });
  }

  /** Stops the process and keeps its data folder (for a restart). */
  async encerrar(): Promise<void> {
    if (this.processo.exitCode === null && this.processo.signalCode === null) {
      const saiu = new Promise((r) => this.processo.once('exit', r));
      this.processo.kill('SIGTERM');
      await saiu;
    }
  }

  /** The process frozen, as a suspended computer: its sockets still take what comes. */
  congelar(): void {
    this.processo.kill('SIGSTOP');
  }

  /** Killed at once, frozen or not (kill -9), its data folder kept. */
  async matar(): Promise<void> {
    if (this.processo.exitCode === null && this.processo.signalCode === null) {
      const saiu = new Promise((r) => this.processo.once('exit', r));
      this.processo.kill('SIGKILL');
      await saiu;
    }
  }

  async parar(): Promise<void> {
    await this.encerrar();
    rmSync(this.pasta, {recursive: true, force: true});
  }
}

/** A TCP port of loopback that was free a moment ago. */
export function portaLivre(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const {port} = s.address() as {port: number};
      s.close(() => resolve(port));
    });
  });
}

/** Skips the running test, saying why. */
export function pular(ctx: Contexto, motivo: string): never {
  console.warn(`pulado: ${ctx.task.name}: ${motivo}`);
  ctx.skip();
  throw new Error('inalcançável');
}

/** Skips the running test while the core of this build lacks one of the business commands. */
export async function exigir(ctx: Contexto, ponte: Ponte, ...comandos: string[]) {
  for (const c of comandos) {
    if (!(await ponte.conhece(c))) pular(ctx, `falta ${c} no núcleo`);
  }
}

/** Whether the bridge connects terminals: the real rede_conectar refuses an empty address so. */
export async function conectaTerminais(ponte: Ponte): Promise<boolean> {
  try {
    await ponte.direto('rede_conectar', {endereco: ''});
    return false;
  } catch (e) {
    return String(e).includes('Informe o endereço do servidor');
  }
}

let navegador: Promise<Browser> | undefined;
function abrirNavegador(): Promise<Browser> {
  navegador ??= chromium.launch({
    executablePath: CHROMIUM,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--lang=pt-BR',
    ],
    // The shop's language, which date fields follow.
    env: {...process.env, LANG: 'pt_BR.UTF-8', LANGUAGE: 'pt_BR'},
    // Scroll bars take their room as in the program's window, so that widths measure the same.
    ignoreDefaultArgs: ['--hide-scrollbars'],
  });
  return navegador;
}
afterAll(async () => {
  if (navegador) await (await navegador).close();
});

const TIPOS: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
};

/** Serves the test-only page of building blocks under the harness's own origin. */
async function servirVitrine(pagina: Page, ponte: Ponte): Promise<void> {
  await pagina.route(`${ponte.url}/vitrine/**`, (rota) => {
    const caminho =
      new URL(rota.request().url()).pathname.replace(/^\/vitrine\//, '') || 'index.html';
    const arquivo = join(VITRINE, caminho);
    if (!arquivo.startsWith(VITRINE) || !existsSync(arquivo)) return rota.fulfill({status: 404});
    return rota.fulfill({
      body: readFileSync(arquivo),
      contentType: TIPOS[extname(arquivo)] ?? 'application/octet-stream',
    });
  });
}

export interface Ambiente {
  ponte: Ponte;
  pagina: Page;
}

export const test = base.extend<Ambiente>({
  ponte: async ({}, usar) => {
    const ponte = await Ponte.iniciar();
    await usar(ponte);
    await ponte.parar();
  },
  pagina: async ({ponte}, usar) => {
    const contexto = await (
      await abrirNavegador()
    ).newContext({
      viewport: {width: 1240, height: 800},
      locale: 'pt-BR',
      timezoneId: 'America/Sao_Paulo',
    });
    const pagina = await contexto.newPage();
    // A step that does not happen fails at its own line, well before the test's time runs out,
    // with room for a page that loads slowly on a loaded machine.
    pagina.setDefaultTimeout(60_000);
    const falhas: string[] = [];
    pagina.on('pageerror', (e) => falhas.push(e.message));
    pagina.on('console', (m) => {
      if (m.type() === 'error') falhas.push(m.text());
    });
    await servirVitrine(pagina, ponte);
    await usar(pagina);
    await contexto.close();
    // A page that throws or breaks its content policy fails the test that loaded it.
    if (falhas.length) throw new Error(`erros na página:\n${falhas.join('\n')}`);
  },
});

/** Saves a screenshot of the window into build/telas. */
export async function fotografar(pagina: Page, nome: string): Promise<void> {
  mkdirSync(TELAS, {recursive: true});
  await pagina.screenshot({path: join(TELAS, `${nome}.png`)});
}

export {expect} from 'vitest';
