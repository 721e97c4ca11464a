import type {Locator, Request} from 'playwright-core';

import {ModeloClientes} from './ModeloClientes';

/** What the page sent in its os_criar calls. */
export interface NovaOsEnviada {
  cliente_id: number;
  equipamento_id: number;
  defeito_relatado: string;
  checklist_entrada: {item: string; resp: string}[];
  obs_entrada: string;
  prioridade: string;
  previsao_entrega: string | null;
  tecnico_id: number | null;
  os_origem_id: number | null;
}

/** The new service-order dialog: its three steps and what it sends. */
export class ModeloNovaOs extends ModeloClientes {
  static TITULO = 'Nova ordem de serviço';

  /** The step headings shown, in order. */
  async passos(): Promise<string[]> {
    return this.raiz.locator('.passo-os').allTextContents();
  }

  /** The device cards: the text of each, and which is chosen. */
  cartao(texto: string): Locator {
    return this.raiz.locator('.opcao-modo').filter({hasText: texto});
  }

  async cartaoEscolhido(): Promise<string[]> {
    return this.raiz.locator('.opcao-modo.escolhida b').allTextContents();
  }

  /** The check-list as it reads: each item with its active answer ("" for none). */
  async checklist(): Promise<string[]> {
    return this.raiz
      .locator('.checklist-item')
      .evaluateAll((ls) =>
        ls.map(
          (l) =>
            `${l.querySelector('.checklist-texto')?.textContent}: ${l.querySelector('.chk.ativo')?.textContent ?? ''}`,
        ),
      );
  }

  async responder(item: string, resposta: 'Sim' | 'Não'): Promise<void> {
    await this.raiz
      .getByRole('group', {name: item, exact: true})
      .getByRole('button', {name: resposta})
      .click();
  }

  /** Collects the records the page sends to os_criar from now on. */
  static gravarEnvios(pagina: ModeloClientes['pagina']): NovaOsEnviada[] {
    const enviados: NovaOsEnviada[] = [];
    pagina.on('request', (r: Request) => {
      if (!r.url().endsWith('/ponte/chamar')) return;
      const corpo = r.postDataJSON() as {cmd: string; args: {n?: NovaOsEnviada}};
      if (corpo.cmd === 'os_criar' && corpo.args.n) enviados.push(corpo.args.n);
    });
    return enviados;
  }
}
