import type {Locator, Page} from 'playwright-core';

import type {Ponte} from '../apoio/ambiente';
import {ModeloEntrada} from './ModeloEntrada';
import type {ModeloPrincipal} from './ModeloPrincipal';
import {ModeloTela} from './ModeloTela';

/** The clients and equipment screens, their dialogs and the client picker. */
export class ModeloClientes extends ModeloTela {
  constructor(
    readonly principal: ModeloPrincipal,
    raiz?: Locator,
  ) {
    super(principal.pagina, raiz);
  }

  /** A client straight through the core (as the user the harness has logged in); its id. */
  static semearCliente(ponte: Ponte, nome: string, campos: object = {}): Promise<number> {
    return ponte.chamar('cliente_salvar', {
      x: {
        id: null,
        tipo: 'PF',
        nome,
        cpf_cnpj: '',
        telefone: '(19) 9 8888-7777',
        whatsapp: '(19) 9 8888-7777',
        email: '',
        endereco: '',
        observacoes: '',
        ...campos,
      },
    });
  }

  /** A device of the client straight through the core; its id. */
  static semearAparelho(ponte: Ponte, clienteId: number, campos: object): Promise<number> {
    return ponte.chamar('equipamento_salvar', {
      e: {
        id: null,
        cliente_id: clienteId,
        tipo_id: null,
        marca: '',
        modelo: '',
        serie_imei: '',
        senha: null,
        acessorios: '',
        observacoes: '',
        ...campos,
      },
    });
  }

  /** Logs in on the page and opens the screen named in the sidebar. */
  static async entrar(
    pagina: Page,
    ponte: Ponte,
    login: string,
    senha: string,
    tela = 'Clientes',
  ): Promise<ModeloClientes> {
    const principal = await (
      await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
    ).entrar(login, senha);
    const m = new ModeloClientes(principal);
    await m.ir(tela);
    return m;
  }

  async ir(tela: string): Promise<void> {
    await this.principal.ir(tela);
    await this.titulo(tela).waitFor();
  }

  tabela(nome: 'Clientes' | 'Equipamentos'): Locator {
    return this.pagina.getByRole('table', {name: nome, exact: true});
  }

  /** A row of a table, found by a text it holds. */
  linha(tabela: Locator, texto: string): Locator {
    return tabela.getByRole('row').filter({hasText: texto});
  }

  /** The screen's own search box: applied at once with Enter. */
  async buscar(texto: string): Promise<void> {
    const busca = this.pagina.locator('.barra-busca').getByRole('searchbox');
    await busca.fill(texto);
    await busca.press('Enter');
  }

  /** Whether the element has the keyboard's focus. */
  static focado(l: Locator): Promise<boolean> {
    return l.evaluate((e) => e === document.activeElement);
  }

  /** A selector: its label reads with the chosen option. */
  lista(rotulo: string): Locator {
    const inicio = rotulo.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    return this.raiz.getByRole('combobox', {name: new RegExp(`^${inicio}`)});
  }

  /** The unlock password's line of a device form, while no new password is typed. */
  get senha(): ModeloClientes {
    return new ModeloClientes(
      this.principal,
      this.raiz.getByRole('group', {name: 'Senha ou padrão de desbloqueio'}),
    );
  }

  /** A dialog, as a model of its own. */
  override dialogo(titulo: string): ModeloClientes {
    return new ModeloClientes(
      this.principal,
      this.pagina.getByRole('dialog', {name: titulo, exact: true}),
    );
  }

  /** The dialogs that are open, topmost last, by title. */
  async dialogosAbertos(): Promise<string[]> {
    return this.pagina.locator('[role="dialog"] > .modal-topo h2').allTextContents();
  }

  /** Label and value lines of a client's detail, as "label: value". */
  async dados(): Promise<string[]> {
    return this.raiz
      .locator('.dado-linha')
      .evaluateAll((ls) =>
        ls.map((l) => `${l.children[0].textContent}: ${l.children[1].textContent}`),
      );
  }

  /** The picker's results: an option for each client found. */
  get achados(): Locator {
    return this.raiz.getByRole('listbox', {name: 'Clientes encontrados'}).getByRole('option');
  }

  /** The client picker's search box inside this dialog. */
  get buscaCliente(): Locator {
    return this.raiz.getByPlaceholder('Digite nome, telefone ou CPF do cliente');
  }

  /** Picks a client in the picker inside this dialog by typing and clicking the match. */
  async escolherCliente(busca: string, nome: string): Promise<void> {
    await this.buscaCliente.fill(busca);
    await this.achados.filter({hasText: nome}).click();
    await this.raiz.locator('.seletor-cliente.escolhido').filter({hasText: nome}).waitFor();
  }

  /** A row's cells as the page shows them. */
  static async celulas(linha: Locator): Promise<string[]> {
    return linha.locator('td').allInnerTexts();
  }
}
