// How the pickers put what a search found: the core finds every row that holds each word, in the
// order of the names; the name that is the text typed comes first, then those that start with it,
// then the rest, each group in the order it came.

/** A text as searches compare it: without accents, in lower case, its blanks made one space. */
export function dobrarBusca(texto: string): string {
  return texto.normalize('NFD').replace(/\p{M}/gu, '').toLowerCase().trim().split(/\s+/u).join(' ');
}

/** 0: the name is the text; 1: it starts with the text; 2: the words are elsewhere in it. */
export function afinidade(nome: string, texto: string): 0 | 1 | 2 {
  const n = dobrarBusca(nome);
  const t = dobrarBusca(texto);
  if (t === '') return 2;
  if (n === t) return 0;
  return n.startsWith(t) ? 1 : 2;
}

/** The items by how well their name answers the text (see `afinidade`), ties as they came. */
export function melhoresPrimeiro<T>(
  itens: readonly T[],
  texto: string,
  nome: (item: T) => string,
): T[] {
  return itens
    .map((item, i) => ({item, i, a: afinidade(nome(item), texto)}))
    .sort((x, y) => x.a - y.a || x.i - y.i)
    .map((x) => x.item);
}

/**
 * The one item a scan or a name typed names among items already put best first: the only one, or
 * the first when it is the text itself or starts with it and the next is neither as close.
 */
export function unicoMelhor<T>(
  itens: readonly T[],
  texto: string,
  nome: (item: T) => string,
): T | null {
  if (itens.length === 1) return itens[0];
  if (itens.length === 0) return null;
  const primeiro = afinidade(nome(itens[0]), texto);
  return primeiro < 2 && afinidade(nome(itens[1]), texto) > primeiro ? itens[0] : null;
}
