// The layout check against small pages made to break it: what it must find, and what it must let
// pass, so that a check gone blind is found at once.
import {expect, test} from './apoio/ambiente';
import {falhasDeLeiaute} from './apoio/medidas';

const FORMAS = ['Dinheiro', 'PIX', 'Cartão de crédito'];

/** A select `largura` px wide offering `FORMAS`, the one of `escolhida` chosen. */
const select = (largura: number, escolhida: number, extra = '') =>
  `<select style="width: ${largura}px; font: 14px sans-serif; padding: 8px 10px" ${extra}>
    ${FORMAS.map((f, i) => `<option${i === escolhida ? ' selected' : ''}>${f}</option>`).join('')}
  </select>`;

/**
 * A select of names (as `SelectNome` draws it) `largura` px wide in a field of a row `linha` px
 * wide, the one of `escolhida` chosen and, with `titulo`, named whole in its title.
 */
const nomes = (largura: number, linha: number, escolhida: number, titulo = false) =>
  `<div style="width: ${linha}px"><div class="campo"><label>
    <span class="select-nome" style="display: inline-flex; width: ${largura}px">
      ${select(largura, escolhida, titulo ? `title="${FORMAS[escolhida]}"` : '')}
    </span>
  </label></div></div>`;

test('the layout check sees a select that cuts the text chosen or one it offers', async ({
  pagina,
}) => {
  const casos: [string, string, string[]][] = [
    ['wide enough for every option', select(220, 2), []],
    ['the long one chosen and cut', select(110, 2), ['corta "Cartão de crédito": ']],
    ['a short one chosen, the long one cut when chosen', select(110, 0), ['quando escolhida']],
    // Its title does not make up for a cut the clerk must hover to read.
    ['cut, its title whole', select(110, 2, 'title="Cartão de crédito"'), ['corta']],
    // A select of names is measured on the name chosen; it may cut it only at its row's width.
    ['of names, a short one chosen', nomes(110, 110, 0), []],
    ['of names, cut as wide as its row, its title whole', nomes(110, 110, 2, true), []],
    ['of names, cut as wide as its row, no title', nomes(110, 110, 2), ['corta "Cartão']],
    ['of names, cut short of its row', nomes(110, 300, 2, true), ['corta "Cartão']],
  ];
  const achados: Record<string, string[]> = {};
  const esperados: Record<string, string[]> = {};
  for (const [caso, html, partes] of casos) {
    await pagina.setContent(`<!doctype html><body>${html}</body>`);
    const falhas = await falhasDeLeiaute(pagina);
    // Each fault named by what it must say; an extra one shows itself whole.
    achados[caso] = falhas.map((f) => partes.find((p) => f.includes(p)) ?? f);
    esperados[caso] = partes;
  }
  expect(achados).toEqual(esperados);
});
