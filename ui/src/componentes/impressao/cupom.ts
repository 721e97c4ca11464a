// What the roll's rows say, apart from how they are drawn: a payment's cash and change, and where a
// line's text keeps its last words together.
import {dinheiro} from '../../formatos';
import type {Centavos} from '../../ponte';

/**
 * Under a payment in cash, what the client handed over and the change: "Recebido" and "Troco"
 * with their values; nothing when it was not told.
 */
export function recebidoETroco(p: {
  valor_dado: Centavos | null;
  troco: Centavos;
}): {rotulo: string; valor: string}[] {
  if (p.valor_dado === null || p.valor_dado === undefined) return [];
  return [
    {rotulo: 'Recebido', valor: dinheiro(p.valor_dado)},
    {rotulo: 'Troco', valor: dinheiro(p.troco)},
  ];
}

/**
 * A roll line's text split where its last words start, kept together on one line so that no word
 * stands alone beside the value ("…Arctic" / "MX-4 4 g  R$ 35,00", never "…MX-4 4" / "g"): from
 * the end, words are taken until they hold `minimo` characters, never the first word and never
 * more than `maximo` characters.
 */
export function separarFim(texto: string, minimo = 8, maximo = 18): [string, string] {
  const palavras = texto.split(' ');
  let k = palavras.length - 1;
  let fim = palavras[k] ?? '';
  while (k > 1 && fim.length < minimo && fim.length + 1 + palavras[k - 1].length <= maximo) {
    k--;
    fim = `${palavras[k]} ${fim}`;
  }
  if (k === 0) return ['', texto];
  return [`${palavras.slice(0, k).join(' ')} `, fim];
}
