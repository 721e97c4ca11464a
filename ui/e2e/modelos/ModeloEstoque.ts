import type {Locator, Page} from 'playwright-core';

import type {ItemCatalogoIn} from '../../src/ponte';
import {expect} from '../apoio/ambiente';
import {ModeloTela} from './ModeloTela';

/** Polls a value until it matches, with room for a busy machine running the suite in parallel. */
export const aguardar = <T>(ler: () => T | Promise<T>) => expect.poll(ler, {timeout: 8_000});

/** A product as the seeding sends it to catalogo_salvar. */
export function produto(nome: string, campos: Partial<ItemCatalogoIn> = {}): ItemCatalogoIn {
  return {
    id: null,
    tipo: 'produto',
    nome,
    codigo_barras: '',
    categoria: '',
    unidade: 'UN',
    preco: 0,
    custo_medio: 0,
    estoque_minimo: 0,
    controla_estoque: true,
    comissionavel: false,
    ativo: true,
    estoque_inicial: 0,
    ...campos,
  };
}

/** A text as read, no-break spaces (those of money) as spaces. */
export async function lerTexto(local: Locator): Promise<string> {
  return ((await local.textContent()) ?? '').replace(/\u00a0/g, ' ');
}

/** The texts of a table's body rows, cells joined by " | " (no-break spaces read as spaces). */
export async function linhasTabela(tabela: Locator): Promise<string[]> {
  await tabela.waitFor();
  return tabela.locator('tbody tr').evaluateAll((trs) =>
    trs.map((tr) =>
      [...tr.querySelectorAll('td')]
        .map((td) => {
          // Only what is drawn: a line shown in a narrow window only is not read in a wide one.
          let texto = '';
          const nos = document.createTreeWalker(td, NodeFilter.SHOW_TEXT);
          for (let no = nos.nextNode(); no; no = nos.nextNode()) {
            if (no.parentElement!.getClientRects().length) texto += no.textContent;
          }
          return texto.replace(/\u00a0/g, ' ').trim();
        })
        .join(' | '),
    ),
  );
}

/** The catalogue and stock screens. */
export class ModeloEstoque extends ModeloTela {
  constructor(pagina: Page) {
    super(pagina);
  }

  tabela(nome: string): Locator {
    return this.pagina.getByRole('table', {name: nome, exact: true});
  }

  linha(tabela: string, texto: string): Locator {
    return this.tabela(tabela).locator('tbody tr').filter({hasText: texto});
  }

  busca(placeholder: string): Locator {
    return this.pagina.getByPlaceholder(placeholder, {exact: true});
  }

  /** Types a code into a search box and presses Enter, as the barcode reader does. */
  async lerCodigo(placeholder: string, codigo: string): Promise<void> {
    const campo = this.busca(placeholder);
    await campo.fill(codigo);
    await campo.press('Enter');
  }

  aba(nome: string): Locator {
    return this.pagina.getByRole('tab', {name: nome, exact: true});
  }

  /** The figure of a summary card. */
  cartao(nome: string): Locator {
    return this.pagina.locator('.est-cartao').filter({hasText: nome}).locator('.est-cartao-valor');
  }

  get negativo(): Locator {
    return this.pagina.getByRole('checkbox', {name: /^Permitir estoque negativo/});
  }
}
