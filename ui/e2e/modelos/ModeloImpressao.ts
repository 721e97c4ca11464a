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
  /** The first page's lines of text as laid out (pdftotext -layout), blanks at the right cut. */
  linhas: string[];
}

/**
 * How the parts of a company line fall on the printed lines: the lines from the one that starts
 * with the first part, each a run of the parts joined by " · "; null when the lines are not so.
 */
export function gruposDaLinha(linhas: string[], partes: string[]): string[][] | null {
  let j = linhas.findIndex((l) => l.startsWith(partes[0]));
  if (j < 0) return null;
  const grupos: string[][] = [];
  for (let k = 0; k < partes.length; j++) {
    if (j >= linhas.length) return null;
    let m = k;
    let texto = partes[k];
    while (texto !== linhas[j] && m + 1 < partes.length && linhas[j].startsWith(`${texto} · `)) {
      texto += ` · ${partes[++m]}`;
    }
    if (texto !== linhas[j]) return null;
    grupos.push(partes.slice(k, m + 1));
    k = m + 1;
  }
  return grupos;
}

/**
 * In the last print area's document, how many dashed rules follow another with nothing printed
 * between them (the header's rule and the footer's count).
 */
export function regrasSeguidas(pagina: Page): Promise<number> {
  return pagina
    .locator('.area-impressao .doc')
    .last()
    .evaluate((doc) => {
      const marcas: {y: number; regra: boolean}[] = [];
      for (const e of doc.querySelectorAll('*')) {
        if (e.getClientRects().length === 0) continue;
        const s = getComputedStyle(e);
        const r = e.getBoundingClientRect();
        if (s.borderTopStyle === 'dashed') marcas.push({y: r.top, regra: true});
        if (s.borderBottomStyle === 'dashed') marcas.push({y: r.bottom, regra: true});
      }
      const textos = document.createTreeWalker(doc, NodeFilter.SHOW_TEXT);
      for (let t = textos.nextNode(); t; t = textos.nextNode()) {
        if (!t.textContent?.trim()) continue;
        const faixa = document.createRange();
        faixa.selectNodeContents(t);
        for (const r of faixa.getClientRects())
          marcas.push({y: r.top + r.height / 2, regra: false});
      }
      marcas.sort((a, b) => a.y - b.y);
      return marcas.filter((m, n) => m.regra && n > 0 && marcas[n - 1].regra).length;
    });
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
    // The roll's page rule follows its content a frame after it changed (AreaImpressao measures
    // the area as laid out), as it has long before a person's click on a print button.
    await this.pagina.evaluate(
      () => new Promise<void>((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))),
    );
    writeFileSync(pdf, await this.pagina.pdf({preferCSSPageSize: true, printBackground: true}));
    execFileSync('pdftoppm', ['-png', '-r', '110', pdf, join(TELAS, nome)]);
    const info = execFileSync('pdfinfo', [pdf]).toString();
    const [, l, a] = /Page size:\s+([\d.]+) x ([\d.]+)/.exec(info) ?? [];
    const mm = (pontos: number) => (pontos * 25.4) / 72;
    const caixas = execFileSync('pdftotext', ['-bbox', '-f', '1', '-l', '1', pdf, '-']).toString();
    const palavras = [...caixas.matchAll(/<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)"/g)];
    const inicio = Math.min(...palavras.map((p) => Number(p[1])));
    const fim = Math.max(...palavras.map((p) => Number(p[2])));
    const texto = execFileSync('pdftotext', ['-layout', '-f', '1', '-l', '1', pdf, '-']).toString();
    return {
      linhas: texto
        .split('\n')
        .map((l) => l.trimEnd())
        .filter(Boolean),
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
