import type {Locator, Page} from 'playwright-core';

/** What every screen and dialog offers a test: its fields, buttons and boxes by visible text. */
export class ModeloTela {
  constructor(
    readonly pagina: Page,
    readonly raiz: Locator = pagina.locator('body'),
  ) {}

  titulo(nome: string): Locator {
    return this.raiz.getByRole('heading', {name: nome, exact: true});
  }

  campo(rotulo: string): Locator {
    return this.raiz.getByLabel(rotulo, {exact: true});
  }

  botao(nome: string): Locator {
    return this.raiz.getByRole('button', {name: nome, exact: true});
  }

  /** A button of a dialog's footer. */
  botaoRodape(nome: string): Locator {
    return this.raiz.locator('.modal-rodape').getByRole('button', {name: nome, exact: true});
  }

  get erro(): Locator {
    return this.raiz.getByRole('alert');
  }

  get ok(): Locator {
    return this.raiz.getByRole('status');
  }

  texto(t: string): Locator {
    return this.raiz.getByText(t, {exact: true});
  }

  dialogo(titulo: string): ModeloTela {
    return new ModeloTela(
      this.pagina,
      this.pagina.getByRole('dialog', {name: titulo, exact: true}),
    );
  }

  async preencher(campos: Record<string, string>): Promise<void> {
    for (const [rotulo, valor] of Object.entries(campos)) await this.campo(rotulo).fill(valor);
  }
}

/** The screen the main shell shows now (its last child: banners stand before it). */
export function telaAberta(pagina: Page): Locator {
  return pagina.locator('main.conteudo > :last-child');
}

/** A screen's own error (`erro`) or success (`ok`) box, not one inside its dialogs. */
export function caixa(tela: Locator, classe: 'erro' | 'ok'): Locator {
  return tela.locator(`:scope > .${classe}`);
}

/** The texts of a dialog's footer buttons, in their order on screen. */
export function botoesRodape(dialogo: ModeloTela): Promise<string[]> {
  return dialogo.raiz.locator('.modal-rodape button').allTextContents();
}
