import {describe, expect, it} from 'vitest';

import {checklistDoAparelho, manterRespostas} from './checklist';

const tipos = [
  {id: 1, nome: 'Celular', checklist_padrao: ['Liga', 'Tela trincada']},
  {id: 2, nome: 'Notebook', checklist_padrao: []},
];
const aparelhos = [
  {id: 10, tipo_id: 1},
  {id: 11, tipo_id: null},
  {id: 12, tipo_id: 9},
  {id: 13, tipo_id: 2},
];

describe('checklistDoAparelho', () => {
  it.each([
    [
      'a device of a type with items',
      10,
      [
        {item: 'Liga', resp: ''},
        {item: 'Tela trincada', resp: ''},
      ],
    ],
    ['a device without a type', 11, []],
    ['a type the list does not have', 12, []],
    ['a type with an empty check-list', 13, []],
    ['no device chosen', 0, []],
    ['a device not in the list (yet)', 99, []],
  ])('%s', (_, id, esperado) => {
    expect(checklistDoAparelho(id, aparelhos, tipos)).toEqual(esperado);
  });
});

describe('manterRespostas', () => {
  const r = (item: string, resp = '') => ({item, resp});
  it.each([
    [
      'the same list keeps every answer',
      [r('A'), r('B')],
      [r('A', 'sim'), r('B', 'nao')],
      [r('A', 'sim'), r('B', 'nao')],
    ],
    ['a list that arrives empty first', [r('A'), r('B')], [], [r('A'), r('B')]],
    [
      'items taken out drop their answers',
      [r('B')],
      [r('A', 'sim'), r('B', 'nao')],
      [r('B', 'nao')],
    ],
    [
      'reordered items keep their own answers',
      [r('B'), r('A')],
      [r('A', 'sim'), r('B', 'nao')],
      [r('B', 'nao'), r('A', 'sim')],
    ],
    [
      'a repeated item keeps its answers in order',
      [r('A'), r('A')],
      [r('A', 'nao'), r('A', 'sim')],
      [r('A', 'nao'), r('A', 'sim')],
    ],
    [
      'an unanswered item stays unanswered',
      [r('A'), r('B')],
      [r('A'), r('B', 'sim')],
      [r('A'), r('B', 'sim')],
    ],
  ])('%s', (_, novo, anterior, esperado) => {
    expect(manterRespostas(novo, anterior)).toEqual(esperado);
  });
});
