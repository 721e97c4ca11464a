import {describe, expect, it} from 'vitest';

import {CARGA_INICIAL, type EstadoCarga, type Falha, criarCarga, criarUltimo} from './carga';

/** A promise answered by hand, to make answers arrive in any order. */
function adiado<T>() {
  let responder!: (v: T) => void;
  let falhar!: (e: unknown) => void;
  const promessa = new Promise<T>((r, f) => {
    responder = r;
    falhar = f;
  });
  return {promessa, responder, falhar};
}

const esvaziar = () => new Promise((r) => setTimeout(r, 0));

/** A loader over a plain variable, as the hook keeps it in state. */
function montar<T>(falha: Falha, vivo = () => true) {
  let estado: EstadoCarga<T> = CARGA_INICIAL;
  const ultimo = criarUltimo(vivo);
  const pedir = criarCarga<T>((f) => {
    estado = f(estado);
  }, ultimo);
  return {
    pedir: (carregar: () => Promise<T>) => pedir(carregar, {falha}),
    ultimo,
    estado: () => estado,
  };
}

describe('a failed load under each rule', () => {
  const casos: {
    falha: Falha;
    antes: string[] | undefined;
    dados: string[] | undefined;
    erro: string;
  }[] = [
    {falha: 'mostrar', antes: ['a'], dados: ['a'], erro: 'Sem conexão.'},
    {falha: 'mostrar', antes: undefined, dados: undefined, erro: 'Sem conexão.'},
    {falha: 'vazia', antes: ['a'], dados: [], erro: ''},
    {falha: 'vazia', antes: undefined, dados: [], erro: ''},
    {falha: 'manter', antes: ['a'], dados: ['a'], erro: ''},
    {falha: 'manter', antes: undefined, dados: undefined, erro: ''},
  ];
  it.each(casos)(
    '$falha after $antes leaves $dados and "$erro"',
    async ({falha, antes, dados, erro}) => {
      const c = montar<string[]>(falha);
      if (antes) {
        c.pedir(() => Promise.resolve(antes));
        await esvaziar();
      }
      c.pedir(() => Promise.reject('Sem conexão.'));
      expect(c.estado().carregando).toBe(true);
      await esvaziar();
      expect(c.estado()).toEqual({dados, erro, carregando: false});
    },
  );

  it('a loader that throws before answering fails the same way, and the next success clears the text', async () => {
    const c = montar<string[]>('mostrar');
    c.pedir(() => {
      throw new Error('Filtro inválido.');
    });
    await esvaziar();
    expect(c.estado()).toEqual({dados: undefined, erro: 'Filtro inválido.', carregando: false});
    c.pedir(() => Promise.resolve(['b']));
    expect(c.estado().erro).toBe('');
    await esvaziar();
    expect(c.estado()).toEqual({dados: ['b'], erro: '', carregando: false});
  });

  it('an empty value of its own stands in for a load that is not a plain list', async () => {
    let estado: EstadoCarga<{cliente: number; lista: string[]}> = CARGA_INICIAL;
    const pedir = criarCarga<{cliente: number; lista: string[]}>((f) => {
      estado = f(estado);
    }, criarUltimo());
    pedir(() => Promise.resolve({cliente: 1, lista: ['a']}), {falha: 'vazia'});
    await esvaziar();
    pedir(() => Promise.reject('Sem conexão.'), {falha: 'vazia', vazio: {cliente: 2, lista: []}});
    await esvaziar();
    expect(estado).toEqual({dados: {cliente: 2, lista: []}, erro: '', carregando: false});
  });
});

describe('only the latest answer counts', () => {
  it('an older answer or failure arriving late is dropped and does not stop the spinner', async () => {
    const c = montar<string>('mostrar');
    const lento = adiado<string>();
    const rapido = adiado<string>();
    c.pedir(() => lento.promessa);
    c.pedir(() => rapido.promessa);
    lento.responder('antiga');
    await esvaziar();
    expect(c.estado()).toEqual({dados: undefined, erro: '', carregando: true});
    rapido.responder('nova');
    await esvaziar();
    expect(c.estado()).toEqual({dados: 'nova', erro: '', carregando: false});

    const outro = adiado<string>();
    c.pedir(() => outro.promessa);
    c.pedir(() => Promise.resolve('última'));
    outro.falhar('Falhou a busca.');
    await esvaziar();
    expect(c.estado()).toEqual({dados: 'última', erro: '', carregando: false});
  });

  it('forgetting, or leaving the screen, drops the answers on their way', async () => {
    let vivo = true;
    const c = montar<string>('mostrar', () => vivo);
    const p = adiado<string>();
    c.pedir(() => p.promessa);
    c.ultimo.esquecer();
    p.responder('esquecida');
    await esvaziar();
    expect(c.estado().dados).toBeUndefined();

    const q = adiado<string>();
    c.pedir(() => q.promessa);
    vivo = false;
    q.responder('tarde');
    await esvaziar();
    expect(c.estado().dados).toBeUndefined();
  });

  it('a failure is told (to be loaded again later) only while its answer still counts', async () => {
    let estado: EstadoCarga<string> = CARGA_INICIAL;
    let falhas = 0;
    const pedir = criarCarga<string>(
      (f) => {
        estado = f(estado);
      },
      criarUltimo(),
      () => falhas++,
    );
    const velha = adiado<string>();
    pedir(() => velha.promessa, {falha: 'manter'});
    pedir(() => Promise.reject('Servidor fora do ar.'), {falha: 'manter'});
    await esvaziar();
    velha.falhar('Servidor fora do ar.');
    await esvaziar();
    expect(falhas).toBe(1);
    expect(estado.carregando).toBe(false);
  });

  it('a check stays true for the latest request only', () => {
    const u = criarUltimo();
    const primeiro = u.novo();
    expect(primeiro()).toBe(true);
    const segundo = u.novo();
    expect([primeiro(), segundo()]).toEqual([false, true]);
  });
});
