import type {Locator, Page} from 'playwright-core';

/** The first view: the program started, and the computer's mode. */
export class ModeloIniciado {
  readonly titulo: Locator;
  readonly modo: Locator;
  readonly estado: Locator;
  readonly erro: Locator;

  constructor(readonly pagina: Page) {
    this.titulo = pagina.getByRole('heading', {name: 'Zantu OS'});
    this.estado = pagina.getByRole('list', {name: 'Estado do sistema'});
    this.modo = pagina.getByTestId('modo');
    this.erro = pagina.getByRole('alert');
  }

  static async abrir(pagina: Page, url: string): Promise<ModeloIniciado> {
    await pagina.goto(`${url}/`);
    const m = new ModeloIniciado(pagina);
    await m.titulo.waitFor();
    return m;
  }

  item(rotulo: string): Locator {
    return this.estado.getByRole('listitem').filter({hasText: rotulo});
  }
}
