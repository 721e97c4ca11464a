import type {Locator, Page} from 'playwright-core';

import {ModeloTela, caixa, telaAberta} from './ModeloTela';

/** The status and warranty settings: the status table, one row per status, and the settings. */
export class ModeloStatus extends ModeloTela {
  readonly tabela: Locator;

  constructor(pagina: Page) {
    super(pagina, telaAberta(pagina));
    this.tabela = pagina.getByRole('table', {name: 'Status da OS'});
  }

  static async esperar(pagina: Page): Promise<ModeloStatus> {
    const m = new ModeloStatus(pagina);
    await m.tabela.getByRole('row').nth(1).waitFor();
    return m;
  }

  override get erro(): Locator {
    return caixa(this.raiz, 'erro');
  }

  override get ok(): Locator {
    return caixa(this.raiz, 'ok');
  }

  /** The row whose name field holds `nome`, once one does. */
  async linha(nome: string): Promise<Locator> {
    for (let vez = 0; vez < 100; vez++) {
      const i = (await this.nomes()).indexOf(nome);
      if (i >= 0) return this.tabela.locator('tbody tr').nth(i);
      await this.pagina.waitForTimeout(100);
    }
    throw new Error(`nenhum status se chama ${nome}`);
  }

  /** The names in the listed order. */
  async nomes(): Promise<string[]> {
    return this.tabela
      .locator('tbody input[aria-label="Nome"]')
      .evaluateAll((l) => l.map((i) => (i as HTMLInputElement).value));
  }
}

/** The texts screen: one labelled text area per text, and the markers. */
export class ModeloTextos extends ModeloTela {
  constructor(pagina: Page) {
    super(pagina, telaAberta(pagina));
  }

  static async esperar(pagina: Page): Promise<ModeloTextos> {
    const m = new ModeloTextos(pagina);
    await m.titulo('Textos e mensagens').waitFor();
    await m.campo('Termo de garantia').waitFor();
    return m;
  }

  override get erro(): Locator {
    return caixa(this.raiz, 'erro');
  }

  override get ok(): Locator {
    return caixa(this.raiz, 'ok');
  }

  /** The "back to the default" link under a text. */
  voltarPadrao(rotulo: string): Locator {
    return this.pagina
      .locator('.textos-paineis > .painel > .grade > div')
      .filter({has: this.pagina.getByLabel(rotulo, {exact: true})})
      .getByRole('button', {name: 'Voltar ao texto padrão'});
  }
}
