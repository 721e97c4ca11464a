import type {Locator, Page} from 'playwright-core';

import {ModeloTela} from './ModeloTela';

/** The main shell: the sidebar, its footer, the banner and the screen shown. */
export class ModeloPrincipal extends ModeloTela {
  readonly menu: Locator;

  constructor(pagina: Page) {
    super(pagina);
    this.menu = pagina.getByRole('navigation', {name: 'Navegação'});
  }

  static async esperar(pagina: Page): Promise<ModeloPrincipal> {
    const m = new ModeloPrincipal(pagina);
    await m.menu.waitFor();
    return m;
  }

  /** The sidebar as it reads: group headings in capitals, then each entry's name. */
  async lerMenu(): Promise<string[]> {
    return this.menu.evaluate((nav) =>
      [...nav.querySelectorAll('.menu-grupo, .menu-item')].map((e) =>
        e.classList.contains('menu-grupo')
          ? `# ${e.textContent}`
          : (e.lastChild?.textContent ?? '').trim(),
      ),
    );
  }

  async ir(nome: string): Promise<void> {
    await this.menu.getByRole('button', {name: new RegExp(`${nome}$`)}).click();
  }

  get ativo(): Locator {
    return this.menu.locator('[aria-current="page"]');
  }

  /** The screen's error boxes, not the company's that stands above every screen. */
  override get erro(): Locator {
    return this.pagina
      .getByRole('alert')
      .filter({hasNotText: 'Não foi possível ler os dados da empresa'});
  }

  get aviso(): Locator {
    return this.pagina.locator('.conteudo > .aviso');
  }

  /** The notice of a call that keeps waiting for the server. */
  get aguardando(): Locator {
    return this.pagina.getByText('Aguardando o servidor…', {exact: true});
  }

  get rodape(): Locator {
    return this.pagina.locator('.lateral-rodape');
  }

  /** The login over the screen whose session the server ended. */
  get reentrada(): ModeloTela {
    return this.dialogo('Entrar novamente');
  }

  /** Why the server ended the session, as that login tells it. */
  get motivoReentrada(): Locator {
    return this.reentrada.raiz.locator('.aviso');
  }

  /** Logs in again over the screen; the login goes once the shell has the new session. */
  async entrarDeNovo(senha: string): Promise<void> {
    await this.reentrada.campo('Senha').fill(senha);
    await this.reentrada.botao('Entrar').click();
    await this.reentrada.raiz.waitFor({state: 'detached'});
  }

  async sair(): Promise<void> {
    await this.rodape.getByRole('button', {name: 'Sair'}).click();
    await this.menu.waitFor({state: 'detached'});
  }
}
