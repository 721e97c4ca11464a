import {describe, expect, it} from 'vitest';

import {LEITURA_MS, criarVistas} from './vistas';
import {mostradas} from './mostradas';

describe('an outcome is seen once the clerk acted after it was drawn, or read it a while', () => {
  it('an input before the drawing sees nothing; the first one after sees every outcome drawn', () => {
    const v = criarVistas(true, 0);
    v.desenhadas(['a'], 100);
    // The press that sent the write, handled after the drawing: it came before.
    expect(v.entrada(99)).toEqual([]);
    v.desenhadas(['b'], 300);
    expect(v.entrada(200)).toEqual(['a']);
    expect(v.entrada(300)).toEqual(['b']);
    expect(v.entrada(400)).toEqual([]);
    expect(v.pendentes).toBe(0);
  });

  it('the reading time counts only while the window is visible, and a drawing again keeps the first', () => {
    const v = criarVistas(true, 0);
    v.desenhadas(['a'], 1000);
    expect(v.proximoPrazo(1000)).toBe(LEITURA_MS);
    v.desenhadas(['a'], 3000);
    expect(v.vencidas(1000 + LEITURA_MS - 1)).toEqual([]);
    // Hidden two seconds in, for a minute: no timer runs, and the time waits.
    v.visibilidade(false, 3000);
    expect(v.proximoPrazo(3000)).toBeNull();
    expect(v.vencidas(63_000)).toEqual([]);
    v.visibilidade(true, 63_000);
    expect(v.proximoPrazo(63_000)).toBe(LEITURA_MS - 2000);
    expect(v.vencidas(63_000 + LEITURA_MS - 2001)).toEqual([]);
    expect(v.vencidas(63_000 + LEITURA_MS - 2000)).toEqual(['a']);
    expect(v.proximoPrazo(70_000)).toBeNull();
  });

  it('drawn in a hidden window, the time starts when it shows; inputs still count', () => {
    const v = criarVistas(false, 0);
    v.desenhadas(['a', 'b'], 10);
    expect(v.vencidas(100_000)).toEqual([]);
    v.visibilidade(true, 100_000);
    expect(v.proximoPrazo(100_000)).toBe(LEITURA_MS);
    expect(v.entrada(100_001)).toEqual(['a', 'b']);
  });
});

describe('the page says seen: after the drawing and the next input in the window', () => {
  it('drawn, no input: nothing said; a key after it: said; in a hidden window a click still counts', async () => {
    const alvo = new EventTarget();
    const documento = Object.assign(new EventTarget(), {visibilityState: 'visible'});
    const soltar = mostradas.ligar({alvo, documento});
    const ditas: string[] = [];
    const parar = mostradas.ouvir(() => ditas.push(...mostradas.tirar()));
    const quadro = () => new Promise((r) => setTimeout(r, 30));
    try {
      // A key pressed before the drawing is done sees nothing.
      mostradas.desenhar('venda-1');
      alvo.dispatchEvent(new Event('keydown'));
      await quadro();
      expect(ditas).toEqual([]);
      alvo.dispatchEvent(new Event('keydown'));
      expect(ditas).toEqual(['venda-1']);

      documento.visibilityState = 'hidden';
      documento.dispatchEvent(new Event('visibilitychange'));
      mostradas.desenhar('venda-2');
      await quadro();
      alvo.dispatchEvent(new Event('click'));
      expect(ditas).toEqual(['venda-1', 'venda-2']);
    } finally {
      parar();
      soltar();
    }
  });
});
