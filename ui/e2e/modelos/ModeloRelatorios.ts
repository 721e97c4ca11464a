import type {Locator} from 'playwright-core';

import {ModeloTabelas} from './ModeloFinanceiro';
import type {ModeloPrincipal} from './ModeloPrincipal';

/** The commissions and reports screens: their period, tabs, cards and tables. */
export class ModeloRelatorios extends ModeloTabelas {
  static async abrir(principal: ModeloPrincipal, tela: 'Comissões' | 'Relatórios') {
    await principal.ir(tela);
    const m = new ModeloRelatorios(principal.pagina, principal.pagina.locator('.tela-relatorios'));
    await m.titulo(tela).waitFor();
    return m;
  }

  get inicio(): Locator {
    return this.raiz.getByLabel('Início', {exact: true});
  }

  get fim(): Locator {
    return this.raiz.getByLabel('Fim', {exact: true});
  }

  async periodo(inicio: string, fim: string): Promise<void> {
    await this.inicio.fill(inicio);
    await this.fim.fill(fim);
  }

  aba(nome: string): Locator {
    return this.raiz.getByRole('tablist', {name: 'Relatórios'}).getByRole('tab', {name: nome});
  }

  get painel(): Locator {
    return this.raiz.locator('.painel.relatorio');
  }

  /** The cards' texts, "label value" each. */
  async cartoes(): Promise<string[]> {
    return this.raiz
      .locator('.cartao')
      .evaluateAll((cs) =>
        cs.map((c) => (c as HTMLElement).innerText.replace(/[ \t\r\n]+/g, ' ').trim()),
      );
  }
}
