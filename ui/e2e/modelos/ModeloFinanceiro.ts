import type {Locator} from 'playwright-core';

import {ModeloPrincipal} from './ModeloPrincipal';
import {ModeloTela} from './ModeloTela';

/** A select of a form: its label reads with the chosen option, so it is found by its start. */
export function lista(tela: ModeloTela, rotulo: string): Locator {
  return tela.raiz.getByLabel(new RegExp(`^${rotulo}`));
}

/** A screen of tables and cards: the money and report screens. */
export class ModeloTabelas extends ModeloTela {
  tabela(nome: string): Locator {
    return this.raiz.getByRole('table', {name: nome, exact: true});
  }

  /**
   * The body rows of a table, as their shown cells read, joined by " | ": what the window's size
   * leaves out (a column, or the small line that stands for it) is not read.
   */
  async linhas(nome: string): Promise<string[]> {
    return this.tabela(nome)
      .locator('tbody tr')
      .evaluateAll((trs) => {
        const mostrado = (e: Element) => {
          let texto = '';
          const textos = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
          for (let n = textos.nextNode(); n; n = textos.nextNode()) {
            if (n.parentElement!.getClientRects().length) texto += n.textContent;
          }
          return texto.trim();
        };
        return trs.map((tr) =>
          [...tr.querySelectorAll('td')]
            .filter((td) => td.getClientRects().length)
            .map(mostrado)
            .join(' | '),
        );
      });
  }

  linha(tabela: string, texto: string): Locator {
    return this.tabela(tabela).locator('tbody tr').filter({hasText: texto});
  }

  /** A card's value and small line, without its label. */
  async cartao(rotulo: string): Promise<string> {
    const c = this.raiz.locator('.cartao').filter({
      has: this.pagina.getByText(rotulo, {exact: true}),
    });
    return (await c.innerText())
      .replace(rotulo, '')
      .trim()
      .replace(/[ \t\r\n]+/g, ' ');
  }
}

/** The finance screen: its tabs, the cash day's cards and lists, the dialogs of its actions. */
export class ModeloFinanceiro extends ModeloTabelas {
  static async abrir(principal: ModeloPrincipal): Promise<ModeloFinanceiro> {
    await principal.ir('Financeiro');
    const m = new ModeloFinanceiro(principal.pagina, principal.pagina.locator('.tela-financeiro'));
    await m.titulo('Financeiro').waitFor();
    return m;
  }

  aba(nome: string): Locator {
    return this.raiz.getByRole('tablist', {name: 'Financeiro'}).getByRole('tab', {name: nome});
  }

  /** The tab names as offered to the profile. */
  abas(): Promise<string[]> {
    return this.raiz.getByRole('tablist', {name: 'Financeiro'}).getByRole('tab').allInnerTexts();
  }

  /** A situation of the lists' filter: "Em aberto", "Pagas", "Todas". */
  situacao(nome: string): Locator {
    return this.raiz
      .getByRole('tablist', {name: 'Situação'})
      .getByRole('tab', {name: nome, exact: true});
  }

  async escolher(nome: string): Promise<void> {
    await this.aba(nome).click();
  }

  /** The "Por forma de pagamento" panel, line by line (the parts of a line joined by a blank). */
  async porForma(): Promise<string[]> {
    return this.raiz
      .locator('.por-forma')
      .locator('.painel-titulo, .linha, .pequeno')
      .evaluateAll((els) =>
        els.map((e) =>
          (e.classList.contains('linha')
            ? [...e.children]
                .map((c) => (c.textContent ?? '').trim())
                .filter(Boolean)
                .join(' ')
            : (e.textContent ?? '')
          )
            .replace(/[ \t\r\n]+/g, ' ')
            .trim(),
        ),
      );
  }

  get dia(): Locator {
    return this.raiz.getByLabel('Dia', {exact: true});
  }

  /** Types a money value into the field of a label (digits as on a cash register). */
  static async dinheiro(campo: Locator, centavos: number): Promise<void> {
    await campo.fill(String(centavos));
  }
}
