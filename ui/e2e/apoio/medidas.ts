// How a screen sits in the window: what scrolls sideways, what falls out of the window and which
// number is broken over two lines. Each rule broken is one text, so a failed test names them all.
import type {Locator, Page, Request} from 'playwright-core';

/** The window's smallest size and the size it opens with. */
export const TAMANHOS = [
  {width: 1000, height: 660},
  {width: 1240, height: 800},
] as const;

/**
 * A laptop of 1366 × 768 scaled to 125 %: the window, too small for its least size there, takes
 * the screen's free area, 1094 CSS px wide beside the panel.
 */
export const ESCALADO = {width: 1094, height: 570, escala: 1.25} as const;

/** The room a select's arrow takes inside its text box, in CSS px. */
export const SETA_SELECT = 16;

/** The screen pixels for each of the page's on a desktop scaled to 125 %. */
export const ESCALA = 1.25;

/**
 * A page of its own beside `pagina` (same browser, no session) `tamanho` big, drawn with `escala`
 * screen pixels for each of its own, as on a desktop scaled to 125 %. Closed with its context.
 */
export async function paginaEmEscala(
  pagina: Page,
  tamanho: {width: number; height: number},
  escala: number,
): Promise<Page> {
  const contexto = await pagina.context().browser()!.newContext({
    viewport: tamanho,
    deviceScaleFactor: escala,
    locale: 'pt-BR',
    timezoneId: 'America/Sao_Paulo',
  });
  return contexto.newPage();
}

const pendentes = new WeakMap<Page, Set<Request>>();

/** Starts counting the page's requests under way, for `esperarCalma`. */
export function vigiarPedidos(pagina: Page): void {
  if (pendentes.has(pagina)) return;
  const abertos = new Set<Request>();
  pendentes.set(pagina, abertos);
  pagina.on('request', (r) => abertos.add(r));
  pagina.on('requestfinished', (r) => abertos.delete(r));
  pagina.on('requestfailed', (r) => abertos.delete(r));
}

/** Waits until no bridge call has been under way for a moment and the page has drawn its answer. */
export async function esperarCalma(pagina: Page): Promise<void> {
  const abertos = pendentes.get(pagina);
  if (!abertos) throw new Error('vigiarPedidos não foi chamado para esta página');
  for (let quietas = 0; quietas < 3; ) {
    await pagina.waitForTimeout(60);
    quietas = abertos.size === 0 ? quietas + 1 : 0;
  }
  await pagina.evaluate(
    () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok))),
  );
}

/**
 * The layout rules of every screen and dialog, checked on the page as drawn now:
 * - neither the document nor any scrolling box scrolls sideways (a tab bar may: its tabs scroll
 *   inside it);
 * - every tab of a bar shows whole inside it (none hidden behind its scroll), on one row unless one
 *   row cannot hold them;
 * - the sidebar's footer and every dialog with its footer lie inside the window;
 * - a number read as one token (money, dates, CPF, CNPJ, telephone, IMEI, order number) stands on
 *   one line;
 * - no value is cut: a field's text is not wider than the field's text box, nor any option of a
 *   select (of a select of names, the chosen one, unless its box takes its whole row and its
 *   title holds the name), and a box that clips its text (`overflow: hidden`) holds it whole in
 *   its title (or is a `Corte`, whose title does).
 */
export async function falhasDeLeiaute(pagina: Page): Promise<string[]> {
  return pagina.evaluate((SETA) => {
    const falhas: string[] = [];
    const nome = (e: Element) => {
      const classes = typeof e.className === 'string' ? e.className.trim() : '';
      const rotulo = e.getAttribute('aria-label');
      return `${e.tagName.toLowerCase()}${classes ? `.${classes.split(/\s+/).join('.')}` : ''}${
        rotulo ? `[${rotulo}]` : ''
      }`;
    };
    const janela = {
      w: document.documentElement.clientWidth,
      h: document.documentElement.clientHeight,
    };
    const raiz = document.documentElement;
    if (raiz.scrollWidth > raiz.clientWidth) {
      falhas.push(`o documento rola de lado: ${raiz.scrollWidth} > ${raiz.clientWidth}`);
    }
    for (const e of document.body.querySelectorAll('*')) {
      const estilo = getComputedStyle(e);
      if (estilo.overflowX !== 'auto' && estilo.overflowX !== 'scroll') continue;
      if (e.matches('[role=tablist]')) continue;
      if (e.scrollWidth > e.clientWidth + 1) {
        falhas.push(`${nome(e)} rola de lado: ${e.scrollWidth} > ${e.clientWidth}`);
      }
    }
    // Nothing sticks out sideways from its card, dialog body or the content area (where no
    // scroll bar would show it), unless a box between them clips it on purpose.
    const caixas = '.painel, .cartao, .modal-corpo, .modal-rodape, main.conteudo';
    const recorta = (e: Element) => getComputedStyle(e).overflowX !== 'visible';
    const saem = new Set<Element>();
    for (const e of document.querySelectorAll('main.conteudo *, .modal-corpo *, .modal-rodape *')) {
      // Only the outermost of what sticks out is named.
      if (e.parentElement && saem.has(e.parentElement)) {
        saem.add(e);
        continue;
      }
      if (getComputedStyle(e).position === 'fixed') continue;
      let a = e.parentElement;
      while (a && !a.matches(caixas) && !a.matches('.modal-fundo') && !recorta(a)) {
        a = a.parentElement;
      }
      if (!a || !a.matches(caixas)) continue;
      const r = e.getBoundingClientRect();
      if (r.width === 0) continue;
      // The right edge of its padding box, left of a scroll bar.
      const limite = a.getBoundingClientRect().left + a.clientLeft + a.clientWidth;
      if (r.right > limite + 1) {
        saem.add(e);
        falhas.push(`${nome(e)} sai de ${nome(a)} em ${Math.round(r.right - limite)} px`);
      }
    }
    for (const barra of document.querySelectorAll<HTMLElement>('[role=tablist]')) {
      if (barra.getClientRects().length === 0) continue;
      const abas = [...barra.querySelectorAll<HTMLElement>('[role=tab]')];
      const caixa = barra.getBoundingClientRect();
      const esquerda = caixa.left + barra.clientLeft;
      for (const aba of abas) {
        const r = aba.getBoundingClientRect();
        if (r.left < esquerda - 0.5 || r.right > esquerda + barra.clientWidth + 0.5) {
          falhas.push(`${nome(barra)}: a aba "${aba.textContent}" fica escondida`);
        }
      }
      const topos = new Set(abas.map((t) => Math.round(t.getBoundingClientRect().top)));
      if (topos.size < 2) continue;
      // More rows only where one cannot hold every tab: the bar as wide as its box allows.
      const estilo = getComputedStyle(barra);
      const pai = barra.parentElement!;
      const estiloPai = getComputedStyle(pai);
      const livre =
        pai.clientWidth - parseFloat(estiloPai.paddingLeft) - parseFloat(estiloPai.paddingRight);
      const umaLinha =
        abas.reduce((soma, t) => soma + t.getBoundingClientRect().width, 0) +
        parseFloat(estilo.columnGap || '0') * (abas.length - 1) +
        parseFloat(estilo.paddingLeft) +
        parseFloat(estilo.paddingRight);
      if (umaLinha < livre - 1) {
        falhas.push(
          `${nome(barra)}: as abas quebram em ${topos.size} linhas com lugar para uma ` +
            `(${Math.ceil(umaLinha)} px em ${Math.floor(livre)} px)`,
        );
      }
    }
    const dentro = (e: Element | null, oque: string) => {
      if (!e) return;
      const r = e.getBoundingClientRect();
      if (r.left < -0.5 || r.top < -0.5 || r.right > janela.w + 0.5 || r.bottom > janela.h + 0.5) {
        falhas.push(
          `${oque} fora da janela: ${Math.round(r.left)},${Math.round(r.top)} a ` +
            `${Math.round(r.right)},${Math.round(r.bottom)} em ${janela.w} × ${janela.h}`,
        );
      }
    };
    dentro(document.querySelector('.lateral-rodape'), 'o rodapé da barra lateral');
    for (const d of document.querySelectorAll('[role=dialog]')) {
      const titulo = d.querySelector('h2')?.textContent ?? '';
      dentro(d, `o diálogo "${titulo}"`);
      dentro(d.querySelector('.modal-rodape'), `o rodapé do diálogo "${titulo}"`);
    }

    // The width a text takes in a control's font, measured as the page draws it.
    const regua = document.createElement('canvas').getContext('2d')!;
    const largura = (texto: string, estilo: CSSStyleDeclaration) => {
      regua.font = `${estilo.fontStyle} ${estilo.fontWeight} ${estilo.fontSize} ${estilo.fontFamily}`;
      return regua.measureText(texto).width;
    };
    const SEM_TEXTO = ['checkbox', 'radio', 'color', 'file', 'hidden', 'range', 'button', 'submit'];
    for (const c of document.querySelectorAll<HTMLInputElement | HTMLSelectElement>(
      'input, select',
    )) {
      if (c.getClientRects().length === 0 || SEM_TEXTO.includes(c.type)) continue;
      const estilo = getComputedStyle(c);
      if (estilo.visibility === 'hidden') continue;
      const caixa =
        c.clientWidth - parseFloat(estilo.paddingLeft) - parseFloat(estilo.paddingRight);
      if (c.type === 'date') {
        // The engine draws the date in its own parts: what does not fit scrolls inside.
        if (c.scrollWidth > c.clientWidth + 1) falhas.push(`o campo ${nome(c)} corta a data`);
        continue;
      }
      if (c instanceof HTMLSelectElement) {
        // Whatever the clerk chooses shows whole: each option's text in the select's font beside
        // the room its box leaves after the arrow the engine draws inside it (its width reads the
        // same, cut or not). A select of names (`.select-nome`) grows with the name chosen, so
        // its chosen one is measured: it may be cut only where the box already takes its whole
        // row, and then its title holds it whole.
        const livre = caixa - SETA;
        const envolto = c.parentElement?.matches('.select-nome') ? c.parentElement : null;
        const opcoes = envolto ? [...c.selectedOptions] : [...c.options];
        if (envolto) {
          const escolhida = opcoes[0]?.textContent ?? '';
          // Its row: what holds it, past the field and label it stands in.
          const linha = envolto.parentElement!.closest(':not(label, .campo)')!;
          const estiloLinha = getComputedStyle(linha);
          const daLinha =
            linha.clientWidth -
            parseFloat(estiloLinha.paddingLeft) -
            parseFloat(estiloLinha.paddingRight);
          const inteira = envolto.getBoundingClientRect().width >= daLinha - 1;
          if (inteira && c.title === escolhida) continue;
        }
        for (const o of opcoes) {
          const texto = o.textContent ?? '';
          const ocupa = largura(texto, estilo);
          if (!texto || ocupa <= livre + 1) continue;
          falhas.push(
            `o campo ${nome(c)} corta "${texto}"${o.selected ? '' : ' quando escolhida'}: ` +
              `${Math.ceil(ocupa)} px de texto em ${Math.floor(livre)} px`,
          );
        }
        continue;
      }
      const texto = c.type === 'password' ? '•'.repeat(c.value.length) : c.value;
      const ocupa = largura(texto, estilo);
      if (texto && ocupa > caixa + 1) {
        falhas.push(
          `o campo ${nome(c)} corta "${texto}": ${Math.ceil(ocupa)} px de texto em ` +
            `${Math.floor(caixa)} px`,
        );
      }
    }
    for (const e of document.querySelectorAll('main.conteudo *, [role=dialog] *')) {
      const estilo = getComputedStyle(e);
      if (estilo.overflowX !== 'hidden' && estilo.overflowX !== 'clip') continue;
      // Text read by assistive technology only is not drawn (a box of 1 px).
      if (e.clientWidth <= 1 || e.scrollWidth <= e.clientWidth + 1) continue;
      const proprio = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent!.trim());
      if (!proprio) continue;
      const corte = e.parentElement;
      const inteiro =
        e.getAttribute('title') === e.textContent ||
        (corte?.matches('.corte') &&
          corte.firstElementChild === e &&
          corte.getAttribute('title') === e.textContent);
      if (!inteiro) falhas.push(`${nome(e)} corta "${e.textContent}" sem o título inteiro`);
    }

    const TOKEN = new RegExp(
      [
        /[−-]?R\$\s?[\d.]+,\d{2}/, // money
        /\d{2}\.\d{3}\.\d{3}\/\d{4}-\d{2}/, // CNPJ
        /\d{3}\.\d{3}\.\d{3}-\d{2}/, // CPF
        /\(\d{2}\)\s?\d{4,5}-\d{4}/, // telephone
        /\d{2}\/\d{2}\/\d{4}/, // date
        /\d{4}-\d{2}-\d{2}/, // date as the core writes it
        /\b\d{6,}\b/, // order number, IMEI, serial, barcode
      ]
        .map((r) => r.source)
        .join('|'),
      'g',
    );
    const textos = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let no = textos.nextNode(); no; no = textos.nextNode()) {
      const texto = no.textContent ?? '';
      for (const m of texto.matchAll(TOKEN)) {
        const faixa = document.createRange();
        faixa.setStart(no, m.index!);
        faixa.setEnd(no, m.index! + m[0].length);
        const linhas = new Set(
          [...faixa.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.bottom)),
        );
        if (linhas.size > 1) {
          falhas.push(`"${m[0]}" quebra em ${linhas.size} linhas em ${nome(no.parentElement!)}`);
        }
      }
    }
    return falhas;
  }, SETA_SELECT);
}

/**
 * Where the keyboard is: with a dialog open, the focus is inside the topmost one (the last in the
 * page: one opened over another stands inside it), never on the page behind.
 */
export async function falhasDeFoco(pagina: Page): Promise<string[]> {
  return pagina.evaluate(() => {
    const dialogos = document.querySelectorAll('[role=dialog]');
    const topo = dialogos[dialogos.length - 1];
    if (!topo || topo.contains(document.activeElement)) return [];
    const a = document.activeElement;
    const onde = a ? `${a.tagName.toLowerCase()} "${(a.textContent ?? '').slice(0, 40)}"` : 'nada';
    return [`o foco está em ${onde}, fora do diálogo "${topo.querySelector('h2')?.textContent}"`];
  });
}

/**
 * The names of every table shown (a screen's or a dialog's), by the rule that a name takes the room
 * that a number, code or date does not need:
 * - each text of `inteiros` that a `Corte` holds is whole;
 * - a name (a `Corte` in a column whose heading is not `.cede`) is cut only where its table has no
 *   room left: then no column is wider than what it shows;
 * - no cell's number or text without a `Corte` runs out of its cell.
 */
export async function falhasDeNomes(pagina: Page, inteiros: readonly string[]): Promise<string[]> {
  return pagina.evaluate((inteiros) => {
    const falhas: string[] = [];
    /**
     * The horizontal extent of what a cell draws: its texts (also past a clip), its controls and
     * its inline boxes (a tag's padding), but not the blocks that only fill the cell's width.
     */
    const extensao = (celula: Element) => {
      let esquerda = Infinity;
      let direita = -Infinity;
      const juntar = (r: DOMRect) => {
        if (r.width <= 1) return;
        esquerda = Math.min(esquerda, r.left);
        direita = Math.max(direita, r.right);
      };
      const textos = document.createTreeWalker(celula, NodeFilter.SHOW_TEXT);
      for (let no = textos.nextNode(); no; no = textos.nextNode()) {
        // Text read by assistive technology only is not drawn (a box of 1 px).
        if (!no.textContent?.trim() || no.parentElement!.getBoundingClientRect().width <= 1) {
          continue;
        }
        const faixa = document.createRange();
        faixa.selectNodeContents(no);
        for (const r of faixa.getClientRects()) juntar(r);
      }
      for (const e of celula.querySelectorAll<HTMLElement>('*')) {
        if (e.matches('input, select, button, img, svg')) {
          juntar(e.getBoundingClientRect());
          continue;
        }
        // A drawn box (a tag): its texts and its padding and border, whatever its display.
        const estilo = getComputedStyle(e);
        const borda = parseFloat(estilo.borderLeftWidth) + parseFloat(estilo.borderRightWidth);
        if (estilo.backgroundColor === 'rgba(0, 0, 0, 0)' && borda === 0) continue;
        const faixa = document.createRange();
        faixa.selectNodeContents(e);
        const r = faixa.getBoundingClientRect();
        if (r.width === 0) continue;
        juntar(
          new DOMRect(
            r.left - parseFloat(estilo.paddingLeft) - parseFloat(estilo.borderLeftWidth),
            r.top,
            r.width + parseFloat(estilo.paddingLeft) + parseFloat(estilo.paddingRight) + borda,
            r.height,
          ),
        );
      }
      return direita > esquerda ? {esquerda, direita} : null;
    };
    /** The cells of a row by the column each stands in, those that span several left out. */
    const porColuna = (linha: HTMLTableRowElement) => {
      const celulas = new Map<number, HTMLTableCellElement>();
      let posicao = 0;
      for (const c of linha.cells) {
        if (c.colSpan === 1) celulas.set(posicao, c);
        posicao += c.colSpan;
      }
      return celulas;
    };
    const caixa = (c: HTMLElement) => {
      const e = getComputedStyle(c);
      const r = c.getBoundingClientRect();
      return {
        esquerda: r.left + parseFloat(e.paddingLeft) + parseFloat(e.borderLeftWidth),
        direita: r.right - parseFloat(e.paddingRight) - parseFloat(e.borderRightWidth),
      };
    };
    // Cut at its end, or below its second line (`duasLinhas`).
    const cortado = (corte: Element) => {
      const t = corte.firstElementChild as HTMLElement | null;
      return !!t && (t.scrollWidth > t.clientWidth + 1 || t.scrollHeight > t.clientHeight + 1);
    };
    // A cell whose texts wrap leaves the ends of its lines free by nature.
    const quebra = (c: Element) =>
      getComputedStyle(c).whiteSpace !== 'nowrap' || !!c.querySelector('.duas-linhas');
    const tabelas = document.querySelectorAll<HTMLTableElement>(
      'main.conteudo table, [role=dialog] table',
    );
    for (const tabela of tabelas) {
      if (tabela.getClientRects().length === 0 || !tabela.tHead) continue;
      const nomeTabela = tabela.getAttribute('aria-label') ?? tabela.tHead.innerText;
      const cabecalho = [...(tabela.tHead.rows[0]?.cells ?? [])];
      const corpo = [...tabela.tBodies].flatMap((b) => [...b.rows]).map(porColuna);
      const rodape = [...(tabela.tFoot?.rows ?? [])].map(porColuna);
      const nomesCortados: string[] = [];
      for (const celulas of corpo) {
        for (const [i, celula] of celulas) {
          if (celula.getClientRects().length === 0) continue;
          for (const corte of celula.querySelectorAll('.corte')) {
            const texto = corte.firstElementChild?.textContent ?? '';
            if (!cortado(corte)) continue;
            if (inteiros.includes(texto)) falhas.push(`${nomeTabela}: "${texto}" cortado`);
            if (!cabecalho[i]?.classList.contains('cede')) nomesCortados.push(texto);
          }
          const e = !celula.querySelector('.corte') && extensao(celula);
          const r = celula.getBoundingClientRect();
          if (e && (e.direita > r.right + 1 || e.esquerda < r.left - 1)) {
            falhas.push(`${nomeTabela}: "${celula.innerText.trim()}" sai da célula`);
          }
        }
      }
      // Rows laid out as grids of their own (the cart in a narrow window) share no columns.
      const grade = [...tabela.rows].some((l) => getComputedStyle(l).display !== 'table-row');
      if (!nomesCortados.length || grade) continue;
      // A name is cut: every column of one-line texts shows as much as it is wide.
      for (const [i, th] of cabecalho.entries()) {
        if (th.getClientRects().length === 0) continue;
        if (corpo.some((l) => l.get(i) && quebra(l.get(i)!))) continue;
        const c = caixa(th);
        let usada = 0;
        for (const celula of [th, ...[...corpo, ...rodape].map((l) => l.get(i))]) {
          const e = celula && extensao(celula);
          if (e) usada = Math.max(usada, e.direita - e.esquerda);
        }
        const sobra = c.direita - c.esquerda - usada;
        if (sobra > 3) {
          falhas.push(
            `${nomeTabela}: a coluna "${th.innerText.trim()}" sobra ${Math.round(sobra)} px ` +
              `com "${nomesCortados[0]}" cortado`,
          );
        }
      }
    }
    return falhas;
  }, inteiros);
}

/** A text of a `Corte` as drawn: how many of its characters show before the "…". */
export interface TextoCortado {
  texto: string;
  inteiro: boolean;
  visiveis: number;
}

/** Each of `inteiros` among what a list's `cortes` show, whole: a fault's text for each that is not. */
export function faltasDeInteiros(
  vista: string,
  medida: string,
  cortes: TextoCortado[],
  inteiros: readonly string[],
): string[] {
  return [
    ...inteiros
      .filter((nome) => !cortes.some((c) => c.texto === nome))
      .map((nome) => `${vista}: "${nome}" não está`),
    ...cortes
      .filter((c) => !c.inteiro && inteiros.includes(c.texto))
      .map((c) => `${vista} em ${medida}: "${c.texto}" mostra ${c.visiveis} letras`),
  ];
}

/** The same list seen at a smaller size and then at a larger one never shows less of a name there. */
export function faltasAoCrescer(
  vista: string,
  antes: TextoCortado[],
  depois: TextoCortado[],
): string[] {
  const faltas: string[] = [];
  for (const [i, c] of depois.entries()) {
    if (c.visiveis < antes[i].visiveis) {
      faltas.push(`${vista}: "${c.texto}" mostra ${antes[i].visiveis} e depois ${c.visiveis}`);
    }
  }
  return faltas;
}

/** What each `Corte` under `cortes` shows of its text. */
export async function lerCortes(cortes: Locator): Promise<TextoCortado[]> {
  return cortes.evaluateAll((cs) =>
    cs.map((c) => {
      const t = c.firstElementChild as HTMLElement;
      const texto = t.textContent ?? '';
      const duas = c.classList.contains('duas-linhas');
      if (t.scrollWidth <= t.clientWidth + 1 && t.scrollHeight <= t.clientHeight + 1) {
        return {texto, inteiro: true, visiveis: texto.length};
      }
      if (duas) {
        // Two lines cut at the end of the second: the characters laid out above its bottom.
        const baixo = t.getBoundingClientRect().bottom;
        const faixa = document.createRange();
        let visiveis = 0;
        for (let i = 1; i <= texto.length; i++) {
          faixa.setStart(t.firstChild!, i - 1);
          faixa.setEnd(t.firstChild!, i);
          if (faixa.getBoundingClientRect().bottom > baixo + 0.5) break;
          visiveis = i;
        }
        return {texto, inteiro: false, visiveis};
      }
      const estilo = getComputedStyle(t);
      const regua = document.createElement('canvas').getContext('2d')!;
      regua.font = `${estilo.fontStyle} ${estilo.fontWeight} ${estilo.fontSize} ${estilo.fontFamily}`;
      const limite = t.getBoundingClientRect().left + t.clientWidth - regua.measureText('…').width;
      const faixa = document.createRange();
      let visiveis = 0;
      for (let i = 1; i <= texto.length; i++) {
        faixa.setStart(t.firstChild!, 0);
        faixa.setEnd(t.firstChild!, i);
        if (faixa.getBoundingClientRect().right > limite + 0.5) break;
        visiveis = i;
      }
      return {texto, inteiro: false, visiveis};
    }),
  );
}
