import type {Locator, Page} from 'playwright-core';

import type {ModeloPrincipal} from './ModeloPrincipal';
import {ModeloOs} from './ModeloOs';
import {ModeloTela} from './ModeloTela';

/** The detail of one service order: header, strip, summary cards and tabs. */
export class ModeloDetalheOs extends ModeloTela {
  /** Opens the order of that number from the orders list. */
  static async abrir(principal: ModeloPrincipal, numero: number): Promise<ModeloDetalheOs> {
    const n = String(numero).padStart(6, '0');
    const lista = await ModeloOs.abrir(principal);
    // Finished orders are listed too.
    await lista.soEmAndamento.uncheck();
    await lista.tabela.locator('tbody tr').filter({hasText: n}).first().click();
    const m = new ModeloDetalheOs(principal.pagina, principal.pagina.locator('.detalhe-os'));
    await m.titulo(`OS nº ${n}`).waitFor();
    return m;
  }

  get status(): Locator {
    return this.raiz.getByRole('combobox', {name: 'Status', exact: true});
  }

  get faixa(): Locator {
    return this.raiz.locator('.faixa-passo');
  }

  get aviso(): Locator {
    return this.raiz.locator(':scope > .aviso');
  }

  /** The summary card of that caption. */
  cartao(rotulo: string): Locator {
    return this.raiz
      .locator('.resumo-os > .painel')
      .filter({has: this.pagina.locator('.resumo-rotulo', {hasText: rotulo})});
  }

  get painel(): Locator {
    return this.raiz.getByRole('tabpanel');
  }

  async aba(nome: string): Promise<Locator> {
    await this.raiz.getByRole('tab', {name: new RegExp(`^${nome}`)}).click();
    return this.painel;
  }

  /** Clicks a header button and waits for the success text it names. */
  async acao(botao: string, ok: string): Promise<void> {
    await this.botao(botao).click();
    await this.pagina.getByRole('status').filter({hasText: ok}).waitFor();
  }

  /** The texts of the rows of a table of the open tab. */
  async linhas(tabela: string): Promise<string[]> {
    return (
      await this.painel.getByRole('table', {name: tabela}).locator('tbody tr').allInnerTexts()
    ).map((t) => t.replace(/\u00a0/g, ' '));
  }
}

/** The test page's detail of one seeded order (`?detalhe=` in its address), drawn in a chosen state. */
export class ModeloDetalheEmEstados extends ModeloTela {
  static async abrir(pagina: Page, url: string, os: number): Promise<ModeloDetalheEmEstados> {
    await pagina.goto(`${url}/vitrine/?detalhe=${os}`);
    const secao = pagina.locator('section.painel', {
      has: pagina.locator('.painel-titulo', {hasText: 'Detalhe da OS'}),
    });
    await secao.waitFor();
    return new ModeloDetalheEmEstados(pagina, secao);
  }

  /** Draws the state of that name for that profile; the detail as drawn. */
  async estado(nome: string, perfil = 'administrador'): Promise<ModeloDetalheOs> {
    await this.raiz.getByRole('combobox', {name: 'Perfil do detalhe'}).selectOption(perfil);
    await this.botao(`Detalhe ${nome}`).click();
    return new ModeloDetalheOs(this.pagina, this.raiz.locator('.detalhe-os'));
  }
}
