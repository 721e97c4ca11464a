import {afterEach, describe, expect, it} from 'vitest';

import {type ChaveAcao, type Escritas, novaChaveAcao} from '../ponte';
import {definirTransporte} from '../ponte/transporte';
import {rodarAcao} from './acao';
import {criarRetomada} from './retomada';

const FORA_DO_AR = 'SERVIDOR_INDISPONIVEL: O servidor não respondeu em 30 s.';
const SESSAO = 'SESSAO_EXPIRADA: Sua senha foi alterada. Entre novamente.';

/** A core that answers each call by the next of `respostas` (a failure when it is a text). */
function nucleo(...respostas: (string | null)[]) {
  const enviados: {cmd: string; chave?: string}[] = [];
  definirTransporte(async (_nome, args) => {
    const {cmd, chave} = args as {cmd: string; chave?: string};
    enviados.push({cmd, chave});
    const r = respostas.shift() ?? null;
    if (r !== null) throw r;
    return 7;
  });
  return enviados;
}
afterEach(() => definirTransporte(null));

/** The sale's action: two writes in order, as a screen that saves then moves would make. */
const duasEscritas = async (c: Escritas) => {
  await c.osAtualizar(1, {} as never);
  await c.osMudarStatus(1, 2);
};
const semLogin = () => Promise.resolve(false);
const rodar = (chave: ChaveAcao, corpo: (c: Escritas) => Promise<unknown> = duasEscritas) =>
  rodarAcao(chave, corpo, semLogin);

describe('the key of an action', () => {
  it('a run that succeeded names the base its writes went under, also when its key was let go meanwhile', async () => {
    const enviados = nucleo(null, null);
    const chave = novaChaveAcao();
    const r = await rodar(chave, async (c) => {
      await c.osAtualizar(1, {} as never);
      // The cart cleared while the write was on its way.
      chave.base = null;
    });
    expect(r).toEqual({ok: true, valor: undefined, base: enviados[0].chave?.replace(/-1$/, '')});
  });

  it('stays while the outcome is unknown: the same action sends the same keys in the same order', async () => {
    const enviados = nucleo(null, FORA_DO_AR);
    const chave = novaChaveAcao();
    expect(await rodar(chave)).toEqual({ok: false, erro: 'O servidor não respondeu em 30 s.'});
    await rodar(chave);
    const [a, b, a2, b2] = enviados.map((e) => e.chave!);
    expect(a).toMatch(/^[A-Za-z0-9]{24}-1$/);
    expect(b).toBe(a.replace(/-1$/, '-2'));
    expect([a2, b2]).toEqual([a, b]);
    expect(enviados.map((e) => e.cmd)).toEqual([
      'os_atualizar',
      'os_mudar_status',
      'os_atualizar',
      'os_mudar_status',
    ]);
  });

  it.each([
    ['a success', null],
    ['any other error', 'A venda anterior já foi registrada (Venda nº 3) antes da alteração.'],
    ['a text that names the prefix later', `Erro: ${FORA_DO_AR}`],
  ])('ends at %s: the next run has a new key', async (_caso, resposta) => {
    const enviados = nucleo(resposta, null);
    const chave = novaChaveAcao();
    await rodar(chave, (c) => c.vendaFinalizar({} as never));
    expect(chave.base).toBeNull();
    await rodar(chave, (c) => c.vendaFinalizar({} as never));
    expect(enviados[0].chave).not.toBe(enviados[1].chave);
  });

  it('stays after the answer that an earlier run was recorded before the change: pressed again, the same is told', async () => {
    const antes =
      'REGISTRADO_ANTES:17: A venda anterior já foi registrada (Venda nº 3) antes da alteração.';
    const enviados = nucleo(FORA_DO_AR, antes, antes);
    const chave = novaChaveAcao();
    const venda = (c: Escritas) => c.vendaFinalizar({} as never);
    for (let i = 0; i < 3; i++) await rodar(chave, venda);
    expect(new Set(enviados.map((e) => e.chave)).size).toBe(1);
    expect(chave.base).not.toBeNull();
  });

  it('a run refused by the page before it sent anything leaves an unknown outcome’s key', async () => {
    const enviados = nucleo(FORA_DO_AR, null);
    const chave = novaChaveAcao();
    const venda = (c: Escritas) => c.vendaFinalizar({} as never);
    await rodar(chave, venda);
    expect(
      await rodar(chave, async () => {
        throw 'Adicione pelo menos um item.';
      }),
    ).toEqual({ok: false, erro: 'Adicione pelo menos um item.'});
    await rodar(chave, venda);
    expect(enviados[1].chave).toBe(enviados[0].chave);
  });

  it('two actions keep two keys', async () => {
    const enviados = nucleo(FORA_DO_AR, FORA_DO_AR);
    await rodar(novaChaveAcao(), (c) => c.osAprovar(1));
    await rodar(novaChaveAcao(), (c) => c.osAprovar(1));
    expect(enviados[0].chave).not.toBe(enviados[1].chave);
  });
});

describe('a write refused because the session ended', () => {
  it('runs once more with its keys after the login, and its answer is the action’s', async () => {
    const enviados = nucleo(null, SESSAO, null, null);
    const retomada = criarRetomada();
    retomada.interromper('sessao');
    const chave = novaChaveAcao();
    const feito = rodarAcao(
      chave,
      async (c) => {
        await duasEscritas(c);
        return 'feito';
      },
      retomada.aguardarLogin,
    );
    // Nothing runs again until the user logged in.
    await new Promise((r) => setTimeout(r, 0));
    expect(enviados).toHaveLength(2);
    retomada.retomar('sessao');
    // The run that succeeded names the base its keys went under, for the page to say it is shown.
    expect(await feito).toEqual({ok: true, valor: 'feito', base: enviados[0].chave?.split('-')[0]});
    expect(enviados.map((e) => e.chave)).toEqual([
      enviados[0].chave,
      enviados[1].chave,
      enviados[0].chave,
      enviados[1].chave,
    ]);
    expect(chave.base).toBeNull();
  });

  it('only once, and not at all when the user leaves for the login screen', async () => {
    const enviados = nucleo(SESSAO, SESSAO, SESSAO);
    const retomada = criarRetomada();
    retomada.interromper('sessao');
    const venda = (c: Escritas) => c.vendaFinalizar({} as never);
    const uma = rodarAcao(novaChaveAcao(), venda, retomada.aguardarLogin);
    await new Promise((r) => setTimeout(r, 0));
    retomada.retomar('sessao');
    retomada.interromper('sessao');
    expect(await uma).toEqual({ok: false, erro: 'Sua senha foi alterada. Entre novamente.'});
    expect(enviados).toHaveLength(2);

    const outra = rodarAcao(novaChaveAcao(), venda, retomada.aguardarLogin);
    await new Promise((r) => setTimeout(r, 0));
    retomada.abandonar();
    expect((await outra).ok).toBe(false);
    expect(enviados).toHaveLength(3);
  });
});

describe('resuming', () => {
  it('tells its listeners when an interruption ends, and answers a wait for the login at once when none is asked for', async () => {
    const r = criarRetomada();
    const vezes: number[] = [];
    const desfazer = r.assinar(() => vezes.push(vezes.length));
    expect(r.interrompida()).toBe(false);
    await expect(r.aguardarLogin()).resolves.toBe(false);
    r.interromper('servidor');
    r.interromper('sessao');
    expect(r.interrompida()).toBe(true);
    r.retomar('servidor');
    expect(r.interrompida()).toBe(true);
    r.retomar('sessao');
    expect(r.interrompida()).toBe(false);
    desfazer();
    r.interromper('servidor');
    r.retomar('servidor');
    expect(vezes).toEqual([0, 1]);
  });
});
