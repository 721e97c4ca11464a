import type {Locator, Page} from 'playwright-core';

import {ModeloTela, caixa, telaAberta} from './ModeloTela';

/** A picture file as the file chooser hands it over. */
export interface ArquivoImagem {
  name: string;
  mimeType: string;
  buffer: Buffer;
}

/** The company screen: its form, the logo box, the header copy and the print preview. */
export class ModeloEmpresa extends ModeloTela {
  constructor(pagina: Page) {
    super(pagina, telaAberta(pagina));
  }

  static async esperar(pagina: Page): Promise<ModeloEmpresa> {
    const m = new ModeloEmpresa(pagina);
    await m.titulo('Minha empresa').waitFor();
    return m;
  }

  override get erro(): Locator {
    return caixa(this.raiz, 'erro');
  }

  override get ok(): Locator {
    return caixa(this.raiz, 'ok');
  }

  get caixaLogo(): Locator {
    return this.pagina.locator('.caixa-logo');
  }

  get cabecalho(): Locator {
    return this.pagina.locator('.mini-cab');
  }

  async escolherLogo(arquivo: ArquivoImagem): Promise<void> {
    await this.pagina.locator('.lado-empresa input[type=file]').setInputFiles(arquivo);
  }

  async salvar(): Promise<void> {
    await this.botao('Salvar').click();
  }

  async abrirPrevia(): Promise<ModeloTela> {
    await this.botao('Pré-visualizar impressão').click();
    const d = this.dialogo('Pré-visualizar impressão');
    await d.raiz.waitFor();
    return d;
  }
}
