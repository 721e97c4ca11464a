// How a table's width is shared among its columns (Tabela). The browser's own rule shares what is
// missing among every column that may shrink, in proportion to its text, so a long e-mail or
// category takes a product's or a client's room; here the room goes by what each column is:
// - `fixa`: numbers, codes, dates, tags, buttons: what they need, never cut (a heading of two
//   words, or buttons side by side, take one line only once all the rest is whole);
// - `nome`: a column of names (a `Corte` or a field in its cells): what is left, until each name is
//   whole, a short name whole before a long one takes the rest;
// - `cede` (a `th.cede`, or a cell that wraps): what the names leave, after a small share of its
//   own so that it never shows nothing.
// A column of two-line texts is whole at about half its one-line width; the names first become
// whole, then take one line, then the yielding columns do the same. What is still left goes to the
// names. When even the fixed columns do not fit, the browser's own rule stays (and the screen's
// layout test says so).

export type TipoColuna = 'fixa' | 'nome' | 'cede';

export interface ColunaMedida {
  tipo: TipoColuna;
  /** The least width: its longest word, number or tag, with the cell's padding (px). */
  minimo: number;
  /** The width of its whole texts (and heading) on one line (px). */
  natural: number;
  /** Its texts wrap over two lines (a `Corte` with `duasLinhas`). */
  duasLinhas?: boolean;
}

/** The share a yielding column keeps before the names take the rest (px, about 6em). */
export const PISO_CEDE = 84;

/**
 * Raises the columns `quais` towards `alvo` within `resto`, the narrowest first (water filling):
 * a column that needs little is served whole before the others share the rest equally.
 */
function encher(w: number[], quais: number[], alvo: (i: number) => number, resto: number): number {
  const aberta = (i: number) => alvo(i) - w[i] > 0.01;
  let abertas = quais.filter(aberta);
  while (resto > 0.01 && abertas.length) {
    const nivel = Math.min(...abertas.map((i) => w[i]));
    const baixas = abertas.filter((i) => w[i] - nivel < 0.01);
    // Up to the next column's width or the nearest target, whichever comes first.
    const teto = Math.min(
      ...abertas.filter((i) => w[i] - nivel >= 0.01).map((i) => w[i]),
      ...baixas.map(alvo),
    );
    const passo = Math.min(teto - nivel, resto / baixas.length);
    for (const i of baixas) w[i] += passo;
    resto -= passo * baixas.length;
    abertas = abertas.filter(aberta);
  }
  return resto;
}

/** The width at which every text of the column is whole: on two lines, the longest word's wider
 * than half the text at most (a line breaks before a word that does not fit). */
export function larguraInteira(c: ColunaMedida): number {
  const natural = Math.max(c.minimo, c.natural);
  return c.duasLinhas ? (natural + c.minimo) / 2 : natural;
}

/** The widths of the columns in a table `largura` wide, or null when the fixed ones do not fit. */
export function repartirColunas(colunas: ColunaMedida[], largura: number): number[] | null {
  const w = colunas.map((c) => c.minimo);
  let resto = largura - w.reduce((s, x) => s + x, 0);
  if (resto < 0 || !colunas.length) return null;
  const de = (tipo: TipoColuna) => colunas.flatMap((c, i) => (c.tipo === tipo ? [i] : []));
  const nomes = de('nome');
  const cedem = de('cede');
  const inteira = (i: number) => larguraInteira(colunas[i]);
  const natural = (i: number) => Math.max(colunas[i].minimo, colunas[i].natural);
  const piso = (i: number) => Math.min(inteira(i), Math.max(colunas[i].minimo, PISO_CEDE));
  resto = encher(w, cedem, piso, resto);
  resto = encher(w, nomes, inteira, resto);
  resto = encher(w, cedem, inteira, resto);
  resto = encher(w, nomes, natural, resto);
  resto = encher(w, cedem, natural, resto);
  resto = encher(w, de('fixa'), natural, resto);
  // All on one line: the rest widens the names (or else every column), each by its share.
  const recebem = nomes.length ? nomes : cedem.length ? cedem : colunas.map((_, i) => i);
  const soma = recebem.reduce((s, i) => s + natural(i), 0);
  for (const i of recebem) w[i] += soma > 0 ? (resto * natural(i)) / soma : resto / recebem.length;
  return w;
}
