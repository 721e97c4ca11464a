import {execFileSync} from 'node:child_process';
import {mkdirSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import type {Locator, Page} from 'playwright-core';

import {TELAS} from '../apoio/ambiente';
import {ModeloTela} from './ModeloTela';

/** The test page's print and message buttons for one seeded order (`?os=` in its address). */
export class ModeloImpressao extends ModeloTela {
  static async abrir(pagina: Page, url: string, os: number): Promise<ModeloImpressao> {
    await pagina.goto(`${url}/vitrine/?os=${os}`);
    await pagina.getByText('Impressão e WhatsApp').waitFor();
    return new ModeloImpressao(pagina);
  }

  /** The print dialog opened at a document ("entrada", …) or, without one, at the order's own. */
  async imprimir(doc?: string): Promise<DialogoImpressao> {
    await this.botao(doc ? `Imprimir ${doc}` : 'Imprimir').click();
    const d = new DialogoImpressao(this.pagina);
    await d.raiz.waitFor();
    return d;
  }

  async whatsapp(modelo?: string): Promise<DialogoMensagem> {
    await this.botao(modelo ? `WhatsApp ${modelo}` : 'WhatsApp').click();
    const d = new DialogoMensagem(this.pagina);
    await d.raiz.waitFor();
    return d;
  }
}

/** Tabs of a tab list by its name: the labels in order and the selected one. */
class Abas {
  constructor(readonly lista: Locator) {}

  rotulos(): Promise<string[]> {
    return this.lista.getByRole('tab').allTextContents();
  }

  async escolhida(): Promise<string> {
    return (await this.lista.getByRole('tab', {selected: true}).textContent()) ?? '';
  }

  async escolher(rotulo: string): Promise<void> {
    await this.lista.getByRole('tab', {name: rotulo, exact: true}).click();
  }
}

export interface Folha {
  paginas: number;
  largura: number;
  altura: number;
  margemEsquerda: number;
  margemDireita: number;
}

export class DialogoImpressao extends ModeloTela {
  readonly documento: Abas;
  readonly formato: Abas;

  constructor(pagina: Page) {
    super(pagina, pagina.getByRole('dialog', {name: /^Imprimir · OS nº \d{6}$/}));
    this.documento = new Abas(this.raiz.getByRole('tablist', {name: 'Documento'}));
    this.formato = new Abas(this.raiz.getByRole('tablist', {name: 'Formato'}));
  }

  get previa(): Locator {
    return this.raiz.locator('.previa-papel .doc');
  }

  get aviso(): Locator {
    return this.raiz.locator('.aviso');
  }

  get botaoImprimir(): Locator {
    return this.botaoRodape('Imprimir / salvar PDF');
  }

  /** The name the printed document goes by: its PDF file and its printer job. */
  nomeImpresso(): Promise<string | null> {
    return this.pagina.locator('.area-impressao .doc').last().getAttribute('data-nome');
  }

  /**
   * The page's print area as paper: a PDF in build/telas, its pages turned to PNG beside it; the
   * number of pages, the first page's size in millimetres and the margins beside its text (from
   * the page's left edge to where the leftmost word starts, from where the rightmost word ends to
   * the right edge, in millimetres).
   */
  async salvarPdf(nome: string): Promise<Folha> {
    mkdirSync(TELAS, {recursive: true});
    const pdf = join(TELAS, `${nome}.pdf`);
    writeFileSync(pdf, await this.pagina.pdf({preferCSSPageSize: true, printBackground: true}));
    execFileSync('pdftoppm', ['-png', '-r', '110', pdf, join(TELAS, nome)]);
    const info = execFileSync('pdfinfo', [pdf]).toString();
    const [, l, a] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(info) ?? [];
    const mm = (pontos: number) => (pontos * 25.4) / 72;
    const caixas = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', pdf, '-']).toString();
    const palavras = [...caixas.matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"/g)];
    const inicio = Math.min(...palavras.map((p) => Number(p[1])));
    const fim = Math.max(...palavras.map((p) => Number(p[2])));
    return {
      paginas: Number(/Pages:\s+(\d+)/.exec(info)?.[1]),
      largura: Math.round(mm(Number(l))),
      altura: Math.round(mm(Number(a))),
      margemEsquerda: mm(inicio),
      margemDireita: mm(Number(l) - fim),
    };
  }

  async fechar(): Promise<void> {
    await this.botaoRodape('Fechar').click();
    await this.raiz.waitFor({state: 'detached'});
  }
}

export class DialogoMensagem extends ModeloTela {
  readonly modelo: Abas;

  constructor(pagina: Page) {
    super(pagina, pagina.getByRole('dialog', {name: /^WhatsApp para /}));
    this.modelo = new Abas(this.raiz.getByRole('tablist', {name: 'Mensagem'}));
  }

  get numero(): Locator {
    return this.campo('Número (WhatsApp)');
  }

  get mensagem(): Locator {
    return this.campo('Mensagem (pode editar antes de enviar)');
  }

  get abrir(): Locator {
    return this.botaoRodape('Abrir WhatsApp');
  }
}
