// Where the keyboard is after each button of every screen: on a control of the screen or of the
// dialog the button opened, never on the page's body (where a key typed next, a barcode read, is
// lost without a word).
import type {Page} from 'playwright-core';

import {expect, fotografar, test} from './apoio/ambiente';
import {semearLojaCheia} from './apoio/lojaCheia';
import {esperarCalma, falhasDeFoco, vigiarPedidos} from './apoio/medidas';
import {ModeloEntrada} from './modelos/ModeloEntrada';

/** The most buttons pressed on one screen (a list repeats the same row buttons). */
const MAXIMO_POR_TELA = 30;

/** The buttons of the screen (not of a dialog) that a click can press now, each by a name of its own. */
function botoes(pagina: Page): Promise<string[]> {
  return pagina.locator('main.conteudo button').evaluateAll((bs) => {
    const vistos = new Map<string, number>();
    const nomes: string[] = [];
    for (const b of bs as HTMLButtonElement[]) {
      const rotulo = (b.getAttribute('aria-label') || b.textContent || b.title).trim();
      const n = (vistos.get(rotulo) ?? 0) + 1;
      vistos.set(rotulo, n);
      if (b.disabled || b.getClientRects().length === 0 || b.closest('.modal-fundo')) continue;
      nomes.push(`${rotulo}#${n}`);
    }
    return nomes;
  });
}

/** Presses the button so named (`botoes`). */
async function apertar(pagina: Page, nome: string): Promise<void> {
  await pagina.locator('main.conteudo button').evaluateAll((bs, nome) => {
    const vistos = new Map<string, number>();
    for (const b of bs as HTMLButtonElement[]) {
      const rotulo = (b.getAttribute('aria-label') || b.textContent || b.title).trim();
      const n = (vistos.get(rotulo) ?? 0) + 1;
      vistos.set(rotulo, n);
      // Marked for the real click below: a pointer's click, as the clerk's.
      if (`${rotulo}#${n}` === nome) b.setAttribute('data-apertar', '');
    }
  }, nome);
  const botao = await pagina.$('[data-apertar]');
  if (!botao) return;
  await botao.evaluate((b) => b.removeAttribute('data-apertar'));
  await botao.click({timeout: 5000}).catch(() => undefined);
}

/** Where the focus is, as a fault's text; empty when it is on a control or on the screen. */
function noCorpo(pagina: Page): Promise<string> {
  return pagina.evaluate(() => {
    const a = document.activeElement;
    return !a || a === document.body ? 'o foco ficou no corpo da página' : '';
  });
}

test('each button of every screen leaves the keyboard on a control, never on the page body', async ({
  ponte,
  pagina,
}) => {
  const loja = await semearLojaCheia(ponte);
  // The window's printing is the program's own dialog; here it would only wait.
  await pagina.addInitScript(() => {
    window.print = () => undefined;
  });
  vigiarPedidos(pagina);
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  const falhas: string[] = [];
  let total = 0;
  /** Presses each button of the view `abrir` shows, opening it again after one that leaves it. */
  const percorrer = async (vista: string, abrir: () => Promise<void>) => {
    await abrir();
    const titulo = pagina.locator('.conteudo h1').first();
    const nomeTela = await titulo.textContent();
    const apertados = new Set<string>();
    for (let i = 0; i < MAXIMO_POR_TELA; i++) {
      const proximo = (await botoes(pagina)).find((b) => !apertados.has(b));
      if (!proximo) break;
      apertados.add(proximo);
      total++;
      await apertar(pagina, proximo);
      await esperarCalma(pagina);
      const onde = `${vista} › "${proximo.replace(/#\d+$/, '')}"`;
      // A dialog it opened has the keyboard; closed, the keyboard is back on the screen.
      for (const f of await falhasDeFoco(pagina)) falhas.push(`${onde}: ${f}`);
      for (let n = 0; n < 3 && (await pagina.locator('.modal-fundo').count()); n++) {
        await pagina.keyboard.press('Escape');
        await esperarCalma(pagina);
      }
      const f = await noCorpo(pagina);
      if (f) falhas.push(`${onde}: ${f}`);
      // A button that led to another screen (an order's detail, back to the list): back here.
      if ((await titulo.textContent().catch(() => null)) !== nomeTela) await abrir();
    }
  };
  const entradas = (await principal.lerMenu()).filter((n) => !n.startsWith('#'));
  for (const entrada of entradas) {
    await percorrer(entrada, async () => {
      await principal.ir(entrada);
      await pagina.locator('.conteudo h1').first().waitFor();
      await esperarCalma(pagina);
    });
  }
  // The order of twelve lines, each of its tabs.
  for (const aba of ['Entrada', 'Orçamento', 'Execução', 'Fotos', 'Pagamento', 'Histórico']) {
    await percorrer(`OS ${aba}`, async () => {
      await principal.ir('Ordens de serviço');
      await pagina.getByRole('tab', {name: 'Lista'}).click();
      await pagina
        .getByRole('table', {name: 'Ordens de serviço'})
        .locator('tbody tr')
        .filter({hasText: loja.numero})
        .click();
      await principal.titulo(`OS nº ${loja.numero}`).waitFor();
      await pagina.getByRole('tab', {name: new RegExp(`^${aba}`)}).click();
      await esperarCalma(pagina);
    });
  }
  await fotografar(pagina, 'foco-botoes');
  expect(falhas).toEqual([]);
  // The walk pressed the screens' buttons indeed (a blind walk would find nothing wrong).
  expect(total).toBeGreaterThan(100);
}, 600_000);
