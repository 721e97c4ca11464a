import type {Locator, Page} from 'playwright-core';

import {ModeloEntrada} from './ModeloEntrada';
import {ModeloPrincipal} from './ModeloPrincipal';
import {ModeloTela} from './ModeloTela';

/** The counter sale screen: the cart, the payment column and the sales list. */
export class ModeloPdv extends ModeloPrincipal {
  /** Logs in and opens "Venda balcão". */
  static async abrir(pagina: Page, url: string, login = 'admin', senha = 'admin123') {
    await (await ModeloEntrada.abrir(pagina, url, 'Entrar')).entrar(login, senha);
    const m = new ModeloPdv(pagina);
    await m.ir('Venda balcão');
    await m.titulo('Venda balcão').waitFor();
    return m;
  }

  get busca(): Locator {
    return this.pagina.getByPlaceholder('Código de barras ou nome do produto/serviço');
  }

  get sugestoes(): Locator {
    return this.pagina.getByRole('listbox', {name: 'Itens encontrados'});
  }

  get carrinho(): Locator {
    return this.pagina.getByRole('table', {name: 'Itens da venda'});
  }

  /** A code typed into the search box and ended with Enter, as a barcode reader does. */
  async lerCodigo(codigo: string): Promise<void> {
    await this.busca.click();
    await this.pagina.keyboard.type(codigo, {delay: 2});
    await this.pagina.keyboard.press('Enter');
  }

  async escolherSugestao(nome: string): Promise<void> {
    await this.sugestoes.getByRole('option').filter({hasText: nome}).click();
  }

  linha(descricao: string): Locator {
    return this.carrinho.getByRole('row').filter({hasText: descricao});
  }

  /** A field of a cart line: quantity, unit value or discount. */
  campoLinha(descricao: string, coluna: 'qtd' | 'unitario' | 'desconto'): Locator {
    const n = {qtd: 0, unitario: 1, desconto: 2}[coluna];
    return this.linha(descricao).locator('input').nth(n);
  }

  /** The cart as it reads: description (and warning), quantity, unit, discount, total. */
  async lerCarrinho(): Promise<string[][]> {
    return this.carrinho.locator('tbody tr').evaluateAll((linhas) =>
      linhas.map((l) =>
        [...l.querySelectorAll('td')].slice(0, 5).map((td) => {
          const campo = td.querySelector('input');
          return (campo ? campo.value : (td as HTMLElement).innerText)
            .replace(/[ \t\r\n]+/g, ' ')
            .trim();
        }),
      ),
    );
  }

  /** An item outside the catalogue into the cart, through its dialog. */
  async adicionarAvulso(descricao: string, valor: string): Promise<void> {
    await this.botao('+ Item avulso (fora do catálogo)').click();
    const d = this.dialogo('Item avulso');
    await d.preencher({Descrição: descricao, 'Valor unitário': valor});
    await d.botao('Adicionar').click();
    await d.raiz.waitFor({state: 'detached'});
  }

  /** Chooses the method, types the amount into the field next to it and launches it. */
  async lancar(forma: string, valor: string): Promise<void> {
    await this.escolherForma(forma);
    await this.pagina.getByLabel(/^Valor( recebido)?$/).fill(valor);
    await this.botao('Lançar pagamento').click();
  }

  /** A list's label reads with its chosen option. */
  get forma(): Locator {
    return this.pagina.getByLabel(/^Forma/);
  }

  async escolherForma(forma: string): Promise<void> {
    await this.forma.selectOption({label: forma});
  }

  /** The "Falta" or "Pago" line. */
  get saldo(): Locator {
    return this.pagina.locator('.pdv-falta');
  }

  get troco(): Locator {
    return this.pagina.locator('.coluna-fixa .troco');
  }

  async aba(nome: 'Nova venda' | 'Vendas'): Promise<void> {
    await this.pagina.getByRole('tab', {name: nome}).click();
  }

  get vendas(): Locator {
    return this.pagina.getByRole('table', {name: 'Vendas'});
  }

  /** The dialog of one sale, by its title. */
  venda(titulo: string): ModeloTela {
    return this.dialogo(titulo);
  }
}
