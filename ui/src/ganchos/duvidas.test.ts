import {describe, expect, it} from 'vitest';

import {novaChaveAcao} from '../ponte';
import {criarDuvidas} from './duvidas';

describe('the keys the screens hold', () => {
  it('lists the bases still set; letting go of one still set is told, of one settled is not', () => {
    const d = criarDuvidas();
    let avisos = 0;
    const desfazer = d.assinar(() => avisos++);
    const [carrinho, formulario, resolvida] = [novaChaveAcao(), novaChaveAcao(), novaChaveAcao()];
    carrinho.base = 'A'.repeat(24);
    formulario.base = 'B'.repeat(24);
    for (const c of [carrinho, formulario, resolvida]) {
      d.reter(c);
      d.reter(c);
    }
    expect(d.retidas()).toEqual(['A'.repeat(24), 'B'.repeat(24)]);

    d.soltar(resolvida);
    expect(avisos).toBe(0);
    d.soltar(formulario);
    expect(avisos).toBe(1);
    expect(d.retida(formulario)).toBe(false);
    expect(d.retidas()).toEqual(['A'.repeat(24)]);

    // The session's end: nothing is held, nothing is told (the next login asks about all).
    d.largarTodas();
    expect(d.retidas()).toEqual([]);
    expect(avisos).toBe(1);
    desfazer();
    d.avisar();
    expect(avisos).toBe(1);
  });
});
