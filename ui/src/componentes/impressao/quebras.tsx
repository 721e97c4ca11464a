// Where an address too long for its line may wrap: an e-mail before its "@", a site before a ".",
// as a reader splits them, and never where a letter or two would stand alone.
import {Fragment} from 'preact';

/** What each side of a break keeps, at least: fewer letters alone on a line read as a fault. */
const MINIMO = 3;

const letras = (t: string) => t.replace(/[^\p{L}\p{N}]/gu, '').length;

/**
 * The places of a word (no blanks in it) where a line may break, each before the character at
 * that place: before the "@" of an e-mail; before a "." of a site (not of an e-mail, whose
 * domain then stays whole under its "@"); only where each side keeps at least three letters or
 * digits, so "…batista.com" / ".br" never happens.
 */
export function pontosDeQuebra(palavra: string): number[] {
  const arroba = palavra.indexOf('@');
  const sinais =
    arroba >= 0 ? [arroba] : [...palavra.matchAll(/\./g)].map((m) => m.index!).filter((i) => i > 0);
  return sinais.filter(
    (i) => letras(palavra.slice(0, i)) >= MINIMO && letras(palavra.slice(i + 1)) >= MINIMO,
  );
}

/** A text's words, and in each the breaks an address may take (`pontosDeQuebra`). */
export function pedacos(texto: string): string[][] {
  return texto.split(/(\s+)/).map((palavra) => {
    const pontos = /\s/.test(palavra) ? [] : pontosDeQuebra(palavra);
    const partes: string[] = [];
    let inicio = 0;
    for (const p of pontos) {
      partes.push(palavra.slice(inicio, p));
      inicio = p;
    }
    partes.push(palavra.slice(inicio));
    return partes;
  });
}

/**
 * A text drawn with its addresses' breaks (`<wbr>`): a line wraps there before it cuts a word
 * where it must. In running text (`caixas`) an address with breaks is kept in a box of its own,
 * so that it moves to the next line whole where it fits there, and wraps at its breaks only where
 * it is longer than a line; a text that is already such a box (a company line's part) needs none.
 */
export function TextoQuebravel({texto, caixas}: {texto: string; caixas?: boolean}) {
  return (
    <>
      {pedacos(texto).map((partes, n) => {
        if (partes.length === 1) return partes[0];
        const quebrada = partes.map((p, k) => (
          <Fragment key={k}>
            {k > 0 && <wbr />}
            {p}
          </Fragment>
        ));
        return caixas ? (
          <span key={n} class="doc-endereco">
            {quebrada}
          </span>
        ) : (
          <Fragment key={n}>{quebrada}</Fragment>
        );
      })}
    </>
  );
}
