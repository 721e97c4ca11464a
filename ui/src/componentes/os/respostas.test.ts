import {describe, expect, it} from 'vitest';

import {sentidoResposta} from './respostas';

describe('sentidoResposta: a check-list answer by what it means', () => {
  it.each([
    // A defect present is the warning, whatever the word.
    ['Tela trincada', 'sim', 'alerta'],
    ['Tela trincada', 'nao', 'bom'],
    ['Molhado / oxidado', 'nao', 'bom'],
    ['Molhado / oxidado', 'sim', 'alerta'],
    ['Barulho anormal', 'sim', 'alerta'],
    ['Superaquece', 'sim', 'alerta'],
    ['Vazamento', 'nao', 'bom'],
    ['CARCAÇA QUEBRADA', 'sim', 'alerta'],
    // What works: "Não" is the warning.
    ['Liga', 'sim', 'bom'],
    ['Liga', 'nao', 'alerta'],
    ['Touch funciona', 'nao', 'alerta'],
    ['Acompanha carregador', 'sim', 'bom'],
    ['Tela', 'sim', 'bom'],
    // No answer, no colour.
    ['Tela trincada', '', ''],
    ['Liga', 'talvez', ''],
  ])('%s: %s -> %s', (item, resp, sentido) => expect(sentidoResposta(item, resp)).toBe(sentido));
});
