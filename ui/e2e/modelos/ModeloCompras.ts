import type {Locator, Page} from 'playwright-core';

import {ModeloTela} from './ModeloTela';

/** The purchases and suppliers screens, with the order and receiving dialogs. */
export class ModeloCompras extends ModeloTela {
  constructor(pagina: Page) {
    super(pagina);
  }

  tabela(nome: string, dentro: ModeloTela = this): Locator {
    return dentro.raiz.getByRole('table', {name: nome, exact: true});
  }

  aba(nome: string): Locator {
    return this.pagina.getByRole('tab', {name: nome, exact: true});
  }

  pedido(titulo: string): ModeloTela {
    return this.dialogo(titulo);
  }

  seletor(dialogo: ModeloTela): Locator {
    return dialogo.raiz.getByPlaceholder('Adicionar produto: nome ou código de barras');
  }

  /** A barcode typed with Enter into the order's product picker. */
  async lerCodigo(dialogo: ModeloTela, codigo: string): Promise<void> {
    await this.seletor(dialogo).fill(codigo);
    await this.seletor(dialogo).press('Enter');
  }

  situacao(dialogo: ModeloTela): Locator {
    return dialogo.raiz.locator('.etiqueta[class*="st-"]');
  }
}
