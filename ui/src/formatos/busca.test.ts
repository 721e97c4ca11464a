import {describe, expect, it} from 'vitest';

import {afinidade, dobrarBusca, melhoresPrimeiro, unicoMelhor} from './busca';

const nome = (x: {nome: string}) => x.nome;
const itens = (...nomes: string[]) => nomes.map((n) => ({nome: n}));

describe('the order of what a picker shows', () => {
  it('compares without accents, case or extra blanks', () => {
    expect(dobrarBusca('  Pasta   TÉRMICA ')).toBe('pasta termica');
    expect(dobrarBusca('Ç\u00a0ã')).toBe('c a');
  });

  it('knows the name that is the text, the one that starts with it, and the rest', () => {
    const casos: [string, string, number][] = [
      ['Pasta térmica', 'PASTA TERMICA', 0],
      ['Pasta térmica Arctic MX-4 4 g', 'pasta termica', 1],
      ['Limpeza interna e troca de pasta térmica', 'pasta termica', 2],
      ['Tela LCD iPhone 11 com aro', 'iphone tela', 2],
      ['Tela', '', 2],
    ];
    for (const [n, t, a] of casos) expect(afinidade(n, t), `${n} / ${t}`).toBe(a);
  });

  it('puts the exact and starting names first, the others as they came', () => {
    const lista = itens(
      'Limpeza interna e troca de pasta térmica',
      'Pasta térmica Arctic MX-4 4 g',
      'Kit pasta térmica',
      'pasta termica',
    );
    expect(melhoresPrimeiro(lista, 'Pasta Térmica', nome).map(nome)).toEqual([
      'pasta termica',
      'Pasta térmica Arctic MX-4 4 g',
      'Limpeza interna e troca de pasta térmica',
      'Kit pasta térmica',
    ]);
  });

  it('names one item for a scan only when it stands out', () => {
    const casos: [string[], string, string | null][] = [
      [['SSD 480 GB'], 'ssd', 'SSD 480 GB'],
      [['SSD 480 GB', 'Memória SSD cache'], 'ssd', 'SSD 480 GB'],
      [['SSD 480 GB', 'SSD 240 GB'], 'ssd', null],
      [['Cabo USB', 'Cabo USB-C'], 'cabo usb', 'Cabo USB'],
      [['Troca de SSD', 'Memória SSD'], 'ssd', null],
      [[], 'ssd', null],
    ];
    for (const [nomes, t, esperado] of casos) {
      const lista = melhoresPrimeiro(itens(...nomes), t, nome);
      expect(unicoMelhor(lista, t, nome)?.nome ?? null, nomes.join(', ')).toBe(esperado);
    }
  });
});
