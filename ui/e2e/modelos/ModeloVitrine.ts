import type {Locator, Page} from 'playwright-core';

/** The test-only page with every building block. */
export class ModeloVitrine {
  constructor(readonly pagina: Page) {}

  static async abrir(pagina: Page, url: string): Promise<ModeloVitrine> {
    await pagina.goto(`${url}/vitrine/`);
    await pagina.getByRole('heading', {name: 'Blocos de construção'}).waitFor();
    return new ModeloVitrine(pagina);
  }

  dialogo(titulo: string): Locator {
    return this.pagina.getByRole('dialog', {name: titulo, exact: true});
  }

  botao(nome: string): Locator {
    return this.pagina.getByRole('button', {name: nome, exact: true});
  }

  campo(rotulo: string): Locator {
    return this.pagina.getByLabel(rotulo, {exact: true});
  }

  saida(id: string): Locator {
    return this.pagina.getByTestId(id);
  }

  get busca(): Locator {
    return this.pagina.getByRole('searchbox');
  }
}
