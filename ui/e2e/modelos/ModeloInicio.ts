import type {Locator, Page} from 'playwright-core';

import {ModeloTela} from './ModeloTela';

/** The home screen: its greeting, entry buttons, figure cards and lists. */
export class ModeloInicio extends ModeloTela {
  constructor(pagina: Page) {
    super(pagina, pagina.locator('.conteudo'));
  }

  static async esperar(pagina: Page): Promise<ModeloInicio> {
    const m = new ModeloInicio(pagina);
    await m.raiz.getByRole('heading', {name: /^Olá, /}).waitFor();
    return m;
  }

  /** Waits for the dashboard's answer (the status panel comes with it). */
  async carregado(): Promise<void> {
    await this.texto('OS por status').waitFor();
  }

  /** The administrator's notice of a company without a name. */
  get avisoEmpresa(): Locator {
    return this.raiz.locator('.inicio > .aviso');
  }

  /** Every card as "title: value", in the screen's order. */
  async cartoes(): Promise<string[]> {
    return this.raiz
      .locator('.cartao-inicio')
      .evaluateAll((cs) =>
        cs.map(
          (c) =>
            `${c.querySelector('.cartao-titulo')?.textContent}: ${c.querySelector('.cartao-valor')?.textContent}`,
        ),
      );
  }

  cartao(titulo: string): Locator {
    return this.raiz.locator('.cartao-inicio').filter({
      has: this.pagina.locator('.cartao-titulo', {hasText: titulo}),
    });
  }

  /** The status bars as name, count and filled width. */
  async barras(): Promise<string[]> {
    return this.raiz
      .locator('.status-linha')
      .evaluateAll((ls) =>
        ls.map(
          (l) =>
            `${l.querySelector('.status-nome')?.textContent} ${l.querySelector('.status-qtd')?.textContent} ${(l.querySelector('.status-cheio') as HTMLElement).style.width}`,
        ),
      );
  }

  /** The numbers of the compact list under a heading. */
  async lista(titulo: string): Promise<string[]> {
    const tabela = this.raiz.locator(`h2:text-is("${titulo}") + .painel-os table`);
    return tabela.locator('tbody tr td:first-child b').allTextContents();
  }
}
