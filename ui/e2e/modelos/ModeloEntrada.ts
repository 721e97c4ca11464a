import type {Page} from 'playwright-core';

import {ModeloPrincipal} from './ModeloPrincipal';
import {ModeloTela} from './ModeloTela';

/** The screens before the main shell: mode choice, first-run steps, login and recovery. */
export class ModeloEntrada extends ModeloTela {
  static async abrir(pagina: Page, url: string, titulo: string): Promise<ModeloEntrada> {
    await pagina.goto(`${url}/`);
    const m = new ModeloEntrada(pagina);
    await m.titulo(titulo).waitFor();
    return m;
  }

  get passo() {
    return this.pagina.getByText(/^Primeiro uso · passo \d de 3$/);
  }

  /** Why the last session ended, above the login's fields. */
  get motivo() {
    return this.pagina.locator('.entrada-cartao > .aviso');
  }

  async escolherModo(nome: string): Promise<void> {
    await this.pagina.getByRole('radio', {name: new RegExp(`^${nome}`)}).check();
    await this.botao('Continuar').click();
  }

  async criarAdministrador(nome: string, login: string, senha: string, repetida = senha) {
    await this.preencher({
      Nome: nome,
      'Usuário (para entrar)': login,
      Senha: senha,
      'Repita a senha': repetida,
    });
    await this.botao('Criar administrador').click();
  }

  async entrar(login: string, senha: string): Promise<ModeloPrincipal> {
    await this.preencher({Usuário: login, Senha: senha});
    await this.botao('Entrar').click();
    return ModeloPrincipal.esperar(this.pagina);
  }
}
