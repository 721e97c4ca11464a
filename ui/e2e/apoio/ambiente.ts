// The one fixture of the browser tests: the bridge harness on a fresh data folder, and a page of
// Debian's chromium (1240 × 800, the window's size) pointed at it.
import {type ChildProcess, spawn} from 'node:child_process';
import {existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {extname, join} from 'node:path';
import {createInterface} from 'node:readline';
import {fileURLToPath} from 'node:url';
import {type Browser, type Page, chromium} from 'playwright-core';
import {afterAll, test as base} from 'vitest';

const RAIZ = fileURLToPath(new URL('../../..', import.meta.url));
const HARNESS = process.env.ZANTU_PONTE ?? join(RAIZ, 'build', 'zantu-ponte');
const CHROMIUM = process.env.ZANTU_CHROMIUM ?? '/usr/bin/chromium';
const VITRINE = join(RAIZ, 'build', 'ui-vitrine');
export const TELAS = join(RAIZ, 'build', 'telas');

export class Ponte {
  private constructor(
    readonly url: string,
    private readonly processo: ChildProcess,
    private readonly pasta: string,
  ) {}

  static async iniciar(): Promise<Ponte> {
    if (!existsSync(HARNESS)) throw new Error(`${HARNESS} não existe: rode make build antes`);
    const pasta = mkdtempSync(join(tmpdir(), 'zantu-e2e-'));
    const processo = spawn(HARNESS, ['--porta', '0'], {
      env: {...process.env, ProgramData: pasta, TZ: 'America/Sao_Paulo'},
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const linhas = createInterface({input: processo.stdout!});
    const porta = await new Promise<number>((resolve, reject) => {
      const limite = setTimeout(() => reject(new Error('zantu-ponte não disse sua porta')), 20_000);
      processo.once('exit', (c) => reject(new Error(`zantu-ponte saiu com ${c}`)));
      linhas.once('line', (l) => {
        clearTimeout(limite);
        const m = /^porta (\d+)$/.exec(l);
        if (m) resolve(Number(m[1]));
        else reject(new Error(`primeira linha inesperada: ${l}`));
      });
    });
    return new Ponte(`http://127.0.0.1:${porta}`, processo, pasta);
  }

  /** A business command sent straight to the harness, as seeding does. */
  async chamar<T = unknown>(cmd: string, args: object = {}): Promise<T> {
    const r = await fetch(`${this.url}/ponte/chamar`, {
      method: 'POST',
      headers: {'Content-Type': 'application/json'},
      body: JSON.stringify({cmd, args}),
    });
    const corpo = (await r.json()) as {ok?: T; erro?: string};
    if ('erro' in corpo) throw new Error(corpo.erro);
    return corpo.ok as T;
  }

  /** The first-run steps: mode, company, first administrator (logged in). */
  async primeiroUso(): Promise<void> {
    await this.chamar('sistema_definir_modo', {modo: 'local'});
    try {
      await this.chamar('empresa_salvar', {e: {nome_fantasia: 'Oficina Modelo'}});
    } catch (e) {
      // The company record's commands are not in every build of the core yet.
      if (!String(e).includes('Comando desconhecido')) throw e;
    }
    await this.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  }

  async parar(): Promise<void> {
    if (this.processo.exitCode === null) {
      const saiu = new Promise((r) => this.processo.once('exit', r));
      this.processo.kill('SIGTERM');
      await saiu;
    }
    rmSync(this.pasta, {recursive: true, force: true});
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
    ],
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
