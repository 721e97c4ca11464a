import {afterEach, describe, expect, it, vi} from 'vitest';

import {
  EVENTO_OUTRO_SERVIDOR as OUTRO,
  EVENTO_SERVIDOR_INDISPONIVEL as INDISPONIVEL,
  EVENTO_SESSAO_EXPIRADA as EXPIRADA,
  type Escritas,
  FORMATO_CHAVE,
  LEITURAS,
  PERFIS,
  chavesComandos,
  clientePadrao,
  cmd,
  empresaPadrao,
  escritaAvulsa,
  escritasDaRodada,
  executar,
  fornecedorPadrao,
  lerFalha,
  mensagemErro,
  mostradas,
  registradoAntes,
  nomePerfil,
  novaBase,
  novaChaveAcao,
  novaRodada,
  outroServidor,
  rede,
  removerPrefixo,
} from '.';
import {ESPERA_MS, criarEspera} from './espera';
import {definirTransporte} from './transporte';

interface Enviado {
  nome: string;
  args: Record<string, unknown>;
}

function gravarChamadas(resposta: (e: Enviado) => Promise<unknown> = async () => null) {
  const enviados: Enviado[] = [];
  definirTransporte(async (nome, args) => {
    const e = {nome, args};
    enviados.push(e);
    return resposta(e);
  });
  return enviados;
}

afterEach(() => definirTransporte(null));

describe('command names', () => {
  // The keys are the core's own (gerado.ts, compared with the command table by the core's tests).
  it('each core command has one wrapper, sending it through chamar with its keys in order: a read without a key, a write with one', async () => {
    const enviados = gravarChamadas();
    const vistos = new Map<string, string>();
    const escritas = escritasDaRodada(novaRodada(novaChaveAcao()));
    const tabelas: [Record<string, unknown>, boolean][] = [
      [cmd, false],
      [escritas, true],
    ];
    for (const [tabela, escreve] of tabelas) {
      for (const [propriedade, wrapper] of Object.entries(tabela)) {
        enviados.length = 0;
        await (wrapper as (...a: unknown[]) => Promise<unknown>)(11, 22, 33, 44, 55);
        expect(enviados, propriedade).toHaveLength(1);
        const [{nome, args}] = enviados;
        expect(nome).toBe('chamar');
        expect(Object.keys(args), propriedade).toEqual(
          escreve ? ['cmd', 'args', 'chave'] : ['cmd', 'args'],
        );
        const comando = args.cmd as string;
        expect(LEITURAS.includes(comando as never), `${comando} is a read`).toBe(!escreve);
        expect(vistos.get(comando), `${propriedade} and another send ${comando}`).toBeUndefined();
        vistos.set(comando, propriedade);
        expect(Object.keys(args.args as object), propriedade).toEqual(chavesComandos[comando]);
      }
    }
    expect([...vistos.keys()].sort()).toEqual(Object.keys(chavesComandos).sort());
  });

  it.each([
    ['ping', () => cmd.ping(), {}],
    ['sistema_estado', () => cmd.estado(), {}],
    ['equipamentos_listar', () => cmd.equipamentos(7), {clienteId: 7, busca: ''}],
    ['equipamentos_listar', () => cmd.equipamentos(null, 'moto'), {clienteId: null, busca: 'moto'}],
    ['os_listar', () => cmd.osListar(), {f: {}}],
    ['catalogo_listar', () => cmd.catalogo(), {f: {}}],
    ['clientes_listar', () => cmd.clientes(), {busca: ''}],
    ['fornecedores_listar', () => cmd.fornecedores(), {busca: ''}],
    ['compras_listar', () => cmd.compras(), {status: ''}],
  ])('%s is sent with its arguments and defaults', async (comando, chamar, args) => {
    const enviados = gravarChamadas();
    await chamar();
    expect(enviados).toEqual([{nome: 'chamar', args: {cmd: comando, args}}]);
  });

  it.each([
    [
      'receber_baixar',
      (c: Escritas) => c.receberBaixar(3, 1, '2024-05-02'),
      {id: 3, formaId: 1, data: '2024-05-02'},
    ],
    [
      'os_foto_adicionar',
      (c: Escritas) => c.osFotoAdicionar(9, 'entrada', 'data:x', ''),
      {osId: 9, momento: 'entrada', dados: 'data:x', legenda: ''},
    ],
    ['backup_fazer', (c: Escritas) => c.backupFazer(), {}],
  ])(
    'the write %s is sent with its arguments and the key of its run',
    async (comando, chamar, args) => {
      const enviados = gravarChamadas();
      const chave = novaChaveAcao();
      await chamar(escritasDaRodada(novaRodada(chave)));
      expect(enviados).toEqual([
        {nome: 'chamar', args: {cmd: comando, args, chave: expect.stringMatching(/-1$/)}},
      ]);
    },
  );

  it('executar answers the command’s value', async () => {
    gravarChamadas(async () => ({modo: 'local', empresa_ok: true, admin_ok: false}));
    await expect(executar('sistema_estado')).resolves.toEqual({
      modo: 'local',
      empresa_ok: true,
      admin_ok: false,
    });
  });
});

describe('request keys', () => {
  it('a base is 24 letters and digits drawn without bias, and with its position a key the core takes', () => {
    // Bytes from 248 up would favour the first symbols: they are drawn again.
    let vez = 0;
    const sorteio = (b: Uint8Array) => b.fill(vez++ === 0 ? 255 : 61);
    expect(novaBase(sorteio)).toBe('9'.repeat(24));
    const bases = new Set(Array.from({length: 200}, () => novaBase()));
    expect(bases.size).toBe(200);
    for (const b of bases) {
      expect(b).toMatch(/^[A-Za-z0-9]{24}$/);
      expect(`${b}-1`).toMatch(FORMATO_CHAVE);
      expect(`${b}-${Number.MAX_SAFE_INTEGER}`).toMatch(FORMATO_CHAVE);
    }
  });

  it('a write outside any action takes a key of its own at each call', async () => {
    const enviados = gravarChamadas();
    await escritaAvulsa.osMudarStatus(1, 2);
    await escritaAvulsa.osMudarStatus(1, 2);
    const [a, b] = enviados.map((e) => e.args.chave as string);
    expect(a).toMatch(FORMATO_CHAVE);
    expect(b).toMatch(FORMATO_CHAVE);
    expect(a).not.toBe(b);
  });

  it('a write answered is said seen at the first input after its drawing; a failed one never is', async () => {
    let falhar = false;
    gravarChamadas(async () => {
      if (falhar) throw 'Erro do núcleo.';
      return null;
    });
    const alvo = new EventTarget();
    const soltar = mostradas.ligar({
      alvo,
      documento: Object.assign(new EventTarget(), {visibilityState: 'visible'}),
    });
    const agir = () => alvo.dispatchEvent(new Event('pointerdown'));
    // What earlier tests' writes left drawn.
    await new Promise((r) => setTimeout(r, 20));
    agir();
    mostradas.tirar();
    const ditas: string[] = [];
    const parar = mostradas.ouvir(() => ditas.push(...mostradas.tirar()));
    try {
      const enviada = escritaAvulsa.osMudarStatus(1, 2);
      await enviada;
      agir();
      await new Promise((r) => setTimeout(r, 20));
      expect(ditas).toEqual([]);
      agir();
      expect(ditas).toHaveLength(1);
      expect(ditas[0]).toMatch(FORMATO_CHAVE);
      falhar = true;
      await expect(escritaAvulsa.osMudarStatus(1, 2)).rejects.toBe('Erro do núcleo.');
      await new Promise((r) => setTimeout(r, 20));
      agir();
      expect(ditas).toHaveLength(1);
    } finally {
      parar();
      soltar();
    }
  });
});

describe('failures', () => {
  it.each([
    [
      'SESSAO_EXPIRADA: Sessão expirada. Entre novamente.',
      'Sessão expirada. Entre novamente.',
      [EXPIRADA],
    ],
    ['SERVIDOR_INDISPONIVEL: Servidor fora do ar.', 'Servidor fora do ar.', [INDISPONIVEL]],
    ['SERVIDOR_INDISPONIVEL', 'SERVIDOR_INDISPONIVEL', [INDISPONIVEL]],
    ['SESSAO_EXPIRADA:sem espaço', 'SESSAO_EXPIRADA:sem espaço', [EXPIRADA]],
    ['Erro: SESSAO_EXPIRADA: depois', 'Erro: SESSAO_EXPIRADA: depois', []],
    [' SERVIDOR_INDISPONIVEL: com espaço antes', ' SERVIDOR_INDISPONIVEL: com espaço antes', []],
    ['SESSAO_EXPIRADA: SERVIDOR_INDISPONIVEL: dois', 'SERVIDOR_INDISPONIVEL: dois', [EXPIRADA]],
    ['Cliente não encontrado.', 'Cliente não encontrado.', []],
    // The guards' sentence alone: the core holds no session for the page (its token was cleared).
    ['Sessão expirada. Entre novamente.', 'Sessão expirada. Entre novamente.', [EXPIRADA]],
    [
      'Sessão expirada. Entre novamente. Outra coisa.',
      'Sessão expirada. Entre novamente. Outra coisa.',
      [],
    ],
    [new Error('SESSAO_EXPIRADA: x'), 'Error: SESSAO_EXPIRADA: x', []],
    [42, '42', []],
    // Another server at the address: the root asks the clerk; the screen's text has no prefix.
    ['OUTRO_SERVIDOR: É o de Oficina do Beto.', 'OUTRO_SERVIDOR: É o de Oficina do Beto.', [OUTRO]],
  ])('%s reaches the screen as %s', (v, texto, eventos) => {
    expect(lerFalha(v)).toEqual({texto, eventos});
  });

  it('tells another server without its prefix', () => {
    expect(mensagemErro('OUTRO_SERVIDOR: É o de Oficina do Beto.')).toBe('É o de Oficina do Beto.');
    expect(outroServidor('OUTRO_SERVIDOR: x')).toBe(true);
    expect(outroServidor('SERVIDOR_INDISPONIVEL: OUTRO_SERVIDOR: x')).toBe(false);
  });

  it.each([
    [
      'SERVIDOR_INDISPONIVEL: Não foi possível falar com o servidor.',
      'Não foi possível falar com o servidor.',
      INDISPONIVEL,
    ],
    // The login tells why the session ended: the event carries the text.
    [
      'SESSAO_EXPIRADA: Usuário desativado. Fale com o administrador.',
      'Usuário desativado. Fale com o administrador.',
      EXPIRADA,
    ],
    ['Sessão expirada. Entre novamente.', 'Sessão expirada. Entre novamente.', EXPIRADA],
  ])(
    'executar and the question about unanswered writes throw %s without its prefix, after its event',
    async (falha, texto, evento) => {
      gravarChamadas(async () => {
        throw falha;
      });
      // No window here: the event is the browser tests' business.
      const antes = globalThis.window;
      const disparados: unknown[] = [];
      (globalThis as {window?: unknown}).window = {
        dispatchEvent: (e: Event) => disparados.push([e.type, (e as CustomEvent).detail]),
      };
      try {
        await expect(cmd.ping()).rejects.toBe(texto);
        expect(disparados).toEqual([[evento, texto]]);
        // Both go through one road: the same events, the same text, and the failure as read.
        const lidas: unknown[] = [];
        await expect(rede.pendentes([], (f) => lidas.push(f.eventos))).rejects.toBe(texto);
        expect(disparados).toEqual([
          [evento, texto],
          [evento, texto],
        ]);
        expect(lidas).toEqual([[evento]]);
      } finally {
        (globalThis as {window?: unknown}).window = antes;
      }
    },
  );

  it('the other direct calls dispatch nothing and keep their prefixes', async () => {
    gravarChamadas(async () => {
      throw 'SESSAO_EXPIRADA: Sessão expirada. Entre novamente.';
    });
    const antes = globalThis.window;
    const disparados: unknown[] = [];
    (globalThis as {window?: unknown}).window = {dispatchEvent: (e: Event) => disparados.push(e)};
    try {
      await expect(rede.infoServidor()).rejects.toBe(
        'SESSAO_EXPIRADA: Sessão expirada. Entre novamente.',
      );
      expect(disparados).toEqual([]);
    } finally {
      (globalThis as {window?: unknown}).window = antes;
    }
  });

  it.each([
    ['texto', 'texto'],
    [new Error('mensagem'), 'mensagem'],
    [new TypeError('Failed to fetch'), 'Failed to fetch'],
    [null, 'null'],
    [{a: 1}, '[object Object]'],
    // Direct calls keep the machine prefixes; no screen shows one, however it is written.
    [
      'SERVIDOR_INDISPONIVEL: Servidor indisponível (recusado).',
      'Servidor indisponível (recusado).',
    ],
    [
      new Error('SESSAO_EXPIRADA: Sessão expirada. Entre novamente.'),
      'Sessão expirada. Entre novamente.',
    ],
    ['SESSAO_EXPIRADA:sem espaço', 'sem espaço'],
    ['SESSAO_EXPIRADA: SERVIDOR_INDISPONIVEL: dois', 'dois'],
    [
      'SERVIDOR_INDISPONIVEL',
      'Servidor indisponível. Confira se o computador servidor está ligado e com o Zantu OS aberto.',
    ],
    ['SESSAO_EXPIRADA: ', 'Sessão expirada. Entre novamente.'],
    ['Erro: SESSAO_EXPIRADA: depois', 'Erro: SESSAO_EXPIRADA: depois'],
    // The id of what an earlier request recorded is the page's, not the clerk's.
    [
      'REGISTRADO_ANTES:17: A venda anterior já foi registrada (Venda nº 3) antes da alteração.',
      'A venda anterior já foi registrada (Venda nº 3) antes da alteração.',
    ],
    [
      'REGISTRADO_ANTES: O pedido anterior já foi registrado.',
      'O pedido anterior já foi registrado.',
    ],
  ])('mensagemErro(%s) = %s', (v, texto) => expect(mensagemErro(v)).toBe(texto));

  it.each([
    ['REGISTRADO_ANTES:17: A venda anterior…', {id: 17}],
    ['REGISTRADO_ANTES: O pedido anterior…', {id: null}],
    ['REGISTRADO_ANTES', {id: null}],
    ['A venda anterior já foi registrada (Venda nº 3) antes da alteração.', null],
    ['Erro: REGISTRADO_ANTES:17: depois', null],
    [new Error('REGISTRADO_ANTES:4: x'), {id: 4}],
  ])('registradoAntes(%s) = %s', (v, esperado) => expect(registradoAntes(v)).toEqual(esperado));

  it('removerPrefixo needs the colon and blank', () => {
    expect(removerPrefixo('SERVIDOR_INDISPONIVEL: x', 'SERVIDOR_INDISPONIVEL')).toBe('x');
    expect(removerPrefixo('SERVIDOR_INDISPONIVEL', 'SERVIDOR_INDISPONIVEL')).toBe(
      'SERVIDOR_INDISPONIVEL',
    );
  });
});

describe('calls that keep the page waiting', () => {
  /** A clock the test moves by hand, and the calls it settles. */
  function relogio() {
    let agora = 0;
    const marcados = new Set<{quando: number; f: () => void}>();
    return {
      agendar: (f: () => void, ms: number) => {
        const m = {quando: agora + ms, f};
        marcados.add(m);
        return () => marcados.delete(m);
      },
      andar: async (ms: number) => {
        agora += ms;
        for (const m of [...marcados]) {
          if (m.quando <= agora) {
            marcados.delete(m);
            m.f();
          }
        }
        await Promise.resolve();
      },
    };
  }
  function chamada() {
    let fim!: (ok: boolean) => void;
    const p = new Promise<void>((resolve, reject) => {
      fim = (ok) => (ok ? resolve() : reject('falhou'));
    });
    p.catch(() => undefined);
    return {p, fim};
  }
  /** Lets the settling of a call reach the record. */
  const assentar = () => new Promise((r) => setTimeout(r, 0));

  it('tells once when a call passes 2 s, and again only when the last slow call settles', async () => {
    const r = relogio();
    const espera = criarEspera(r.agendar);
    const avisos: boolean[] = [];
    espera.assinar((v) => avisos.push(v));
    const rapida = chamada();
    const a = chamada();
    const b = chamada();
    espera.acompanhar('chamar', rapida.p);
    await r.andar(ESPERA_MS - 100);
    rapida.fim(true);
    await assentar();
    espera.acompanhar('chamar', a.p);
    espera.acompanhar('rede_info_servidor', b.p);
    await r.andar(ESPERA_MS - 1);
    expect(avisos).toEqual([]);
    await r.andar(1);
    expect(avisos).toEqual([true]);
    expect(espera.esperando()).toBe(true);
    a.fim(false);
    await assentar();
    expect(avisos).toEqual([true]);
    b.fim(true);
    await assentar();
    expect(avisos).toEqual([true, false]);
    expect(espera.esperando()).toBe(false);
  });

  it('a file dialog waits on the person, not on the core', async () => {
    const r = relogio();
    const espera = criarEspera(r.agendar);
    const dialogo = chamada();
    espera.acompanhar('plugin_dialogo_abrir', dialogo.p);
    await r.andar(60_000);
    expect(espera.esperando()).toBe(false);
  });

  it('answers the call it follows unchanged', async () => {
    const espera = criarEspera();
    await expect(espera.acompanhar('chamar', Promise.resolve(7))).resolves.toBe(7);
    await expect(espera.acompanhar('chamar', Promise.reject('não'))).rejects.toBe('não');
    expect(espera.esperando()).toBe(false);
  });
});

describe('shared records', () => {
  it('company defaults: 19 empty keys', () => {
    const e = empresaPadrao();
    expect(Object.keys(e)).toHaveLength(19);
    expect(Object.values(e).every((v) => v === '')).toBe(true);
    expect(Object.keys(e)[0]).toBe('nome_fantasia');
    expect(Object.keys(e).at(-1)).toBe('logo');
    expect(empresaPadrao()).not.toBe(e);
  });

  it('profiles and their names', () => {
    expect(PERFIS.map((p) => p.id)).toEqual(['administrador', 'atendente', 'tecnico']);
    expect(nomePerfil('tecnico')).toBe('Técnico');
    expect(nomePerfil('gerente')).toBe('gerente');
  });

  it('client and supplier defaults carry their own document key', () => {
    expect(clientePadrao()).toMatchObject({id: null, tipo: 'PF', cpf_cnpj: '', equipamentos: 0});
    expect(fornecedorPadrao()).toMatchObject({id: null, cnpj_cpf: '', compras: 0});
    expect(fornecedorPadrao()).not.toHaveProperty('cpf_cnpj');
  });
});

describe('the question about unanswered writes', () => {
  it('says that the page is new on its first question only, which has the program tell what it answered to the page before', async () => {
    vi.resetModules();
    const {rede: daPagina} = await import('./rede');
    const {definirTransporte: transporte} = await import('./transporte');
    const enviados: Enviado[] = [];
    transporte(async (nome, args) => {
      enviados.push({nome, args});
      return [];
    });
    await daPagina.pendentes(['k7Qm2Z9aB3xYp0LrT4wE5uIo']);
    await daPagina.pendentes();
    expect(enviados).toEqual([
      {nome: 'rede_pendentes', args: {retidas: ['k7Qm2Z9aB3xYp0LrT4wE5uIo'], pagina_nova: true}},
      {nome: 'rede_pendentes', args: {retidas: [], pagina_nova: false}},
    ]);
    transporte(null);
  });

  it('says the outcomes shown at most 256 keys a call, every one of them once', async () => {
    const {rede: daPagina} = await import('./rede');
    const {definirTransporte: transporte} = await import('./transporte');
    const enviados: Enviado[] = [];
    transporte(async (nome, args) => {
      enviados.push({nome, args});
      return null;
    });
    const chaves = Array.from(
      {length: 600},
      (_, i) => `ChaveDoPedido${String(i).padStart(4, '0')}-1`,
    );
    await daPagina.mostradas(chaves);
    expect(enviados.map((e) => e.nome)).toEqual(Array(3).fill('rede_mostradas'));
    const ditas = enviados.map((e) => (e.args as {mostradas: string[]}).mostradas);
    expect(ditas.map((d) => d.length)).toEqual([256, 256, 88]);
    expect(ditas.flat()).toEqual(chaves);
    transporte(null);
  });
});
