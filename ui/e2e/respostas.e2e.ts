// The page's hand-written answer types against what the core really answers for a full shop: for
// every command whose answer holds a record, the keys of the real answer (of each record inside it,
// and of a list's first element) must be the keys its type declares (`CHAVES_RESPOSTA`, checked
// against the types when the page compiles).
import type {ArgsDe, NomeComando, RespostaDe} from '../src/ponte/invocar';
import {CHAVES_RESPOSTA, type ComandoComRegistro} from '../src/ponte/comandos/chavesRespostas';
import {type Ponte, expect, test} from './apoio/ambiente';
import {hojeLoja, somarDias} from './apoio/dadosFinanceiro';
import {semearLojaCheia} from './apoio/lojaCheia';

type Chaves = 0 | readonly Chaves[] | {readonly [chave: string]: Chaves};

const ehRegistro = (v: unknown): v is Record<string, unknown> =>
  typeof v === 'object' && v !== null && !Array.isArray(v);

/**
 * Compares an answer with its declared keys. `faltas` gets one line per key on one side only, or a
 * record where a plain value was declared (or the reverse); `vazios` every declared record that
 * the answer left null or as an empty list, whose keys this shop could not show.
 */
function comparar(
  chaves: Chaves,
  valor: unknown,
  caminho: string,
  faltas: string[],
  vazios: string[],
): void {
  if (valor === null || valor === undefined) {
    if (chaves !== 0) vazios.push(caminho);
    return;
  }
  if (chaves === 0) {
    const dentro = Array.isArray(valor) ? valor[0] : valor;
    if (typeof dentro === 'object' && dentro !== null) {
      faltas.push(`${caminho}: a resposta traz um registro, o tipo um valor simples`);
    }
    return;
  }
  if (Array.isArray(chaves)) {
    if (!Array.isArray(valor) || valor.length !== chaves.length) {
      faltas.push(`${caminho}: o tipo é um par de ${chaves.length}, a resposta não`);
      return;
    }
    chaves.forEach((c, i) => comparar(c, valor[i], `${caminho}[${i}]`, faltas, vazios));
    return;
  }
  if (Array.isArray(valor)) {
    if (valor.length === 0) vazios.push(`${caminho}[]`);
    else comparar(chaves, valor[0], `${caminho}[0]`, faltas, vazios);
    return;
  }
  if (!ehRegistro(valor)) {
    faltas.push(`${caminho}: o tipo é um registro, a resposta ${JSON.stringify(valor)}`);
    return;
  }
  const declaradas = chaves as {readonly [chave: string]: Chaves};
  for (const k of Object.keys(declaradas)) {
    if (!(k in valor)) faltas.push(`${caminho}.${k}: no tipo, não na resposta`);
    else comparar(declaradas[k], valor[k], `${caminho}.${k}`, faltas, vazios);
  }
  for (const k of Object.keys(valor)) {
    if (!(k in declaradas)) faltas.push(`${caminho}.${k}: na resposta, não no tipo`);
  }
}

/** Keeps the last answer of each command the seeding sends (the first-run steps among them). */
function guardarRespostas(ponte: Ponte): Map<string, unknown> {
  const vistas = new Map<string, unknown>();
  const chamar = ponte.chamar.bind(ponte);
  ponte.chamar = (async <N extends NomeComando>(cmd: N, ...args: [ArgsDe<N>?]) => {
    const r = await (chamar as (c: N, ...a: [ArgsDe<N>?]) => Promise<RespostaDe<N>>)(cmd, ...args);
    vistas.set(cmd, r);
    return r;
  }) as Ponte['chamar'];
  return vistas;
}

test('every answer holding a record has the keys of its type', async ({ponte}) => {
  const vistas = guardarRespostas(ponte);
  const loja = await semearLojaCheia(ponte);
  const hoje = hojeLoja();
  const periodo = {inicio: somarDias(hoje, -30), fim: somarDias(hoje, 1)};

  // What the full shop lacks for every list to have a line: a photo, an order ready for
  // pick-up, a count, a backup and the texts saved once.
  await ponte.chamar('os_foto_adicionar', {
    osId: loja.os,
    momento: 'entrada',
    dados: 'data:image/jpeg;base64,/9j/4A==',
    legenda: 'Tampa traseira',
  });
  const pronta = (await ponte.chamar('status_os_listar')).find((s) => s.papel === 'pronta')?.id;
  const aberta = (await ponte.chamar('os_listar', {f: {abertas: true}})).find(
    (o) => o.id !== loja.os,
  )?.id;
  if (!pronta || !aberta) throw new Error('a loja não tem o status pronta ou outra OS aberta');
  await ponte.chamar('os_mudar_status', {id: aberta, statusId: pronta});
  const inventario = await ponte.chamar('inventario_abrir', {observacao: 'Balanço do mês'});
  await ponte.chamar('backup_fazer');
  await ponte.chamar('textos_salvar', {t: await ponte.chamar('textos_obter')});
  await ponte.chamar('auth_entrar', {login: 'admin', senha: 'admin123'});
  const [venda] = await ponte.chamar('vendas_listar', periodo);
  const [compra] = await ponte.chamar('compras_listar', {status: ''});
  const [peca] = await ponte.chamar('catalogo_listar', {f: {tipo: 'produto'}});

  // The reads, each as a screen sends it; every other entry was answered while seeding.
  const leituras: Partial<Record<ComandoComRegistro, () => Promise<unknown>>> = {
    sistema_estado: () => ponte.chamar('sistema_estado'),
    usuarios_listar: () => ponte.chamar('usuarios_listar'),
    usuarios_ativos: () => ponte.chamar('usuarios_ativos'),
    clientes_listar: () => ponte.chamar('clientes_listar', {busca: ''}),
    cliente_obter: () => ponte.chamar('cliente_obter', {id: loja.clienteId}),
    equipamentos_listar: () => ponte.chamar('equipamentos_listar', {clienteId: null, busca: ''}),
    tipos_equipamento_listar: () => ponte.chamar('tipos_equipamento_listar'),
    catalogo_listar: () => ponte.chamar('catalogo_listar', {f: {}}),
    catalogo_por_codigo: () => ponte.chamar('catalogo_por_codigo', {codigo: peca.codigo_barras}),
    estoque_resumo: () => ponte.chamar('estoque_resumo'),
    estoque_movimentos: () => ponte.chamar('estoque_movimentos', {catalogoId: null}),
    estoque_sugestao_compra: () => ponte.chamar('estoque_sugestao_compra'),
    inventarios_listar: () => ponte.chamar('inventarios_listar'),
    inventario_obter: () => ponte.chamar('inventario_obter', {id: inventario}),
    fornecedores_listar: () => ponte.chamar('fornecedores_listar', {busca: ''}),
    compras_listar: () => ponte.chamar('compras_listar', {status: ''}),
    compra_obter: () => ponte.chamar('compra_obter', {id: compra.id}),
    vendas_listar: () => ponte.chamar('vendas_listar', periodo),
    venda_obter: () => ponte.chamar('venda_obter', {id: venda.id}),
    os_listar: () => ponte.chamar('os_listar', {f: {}}),
    os_obter: () => ponte.chamar('os_obter', {id: loja.os}),
    os_historico: () => ponte.chamar('os_historico', {id: loja.os}),
    os_fotos: () => ponte.chamar('os_fotos', {id: loja.os}),
    status_os_listar: () => ponte.chamar('status_os_listar'),
    os_config_obter: () => ponte.chamar('os_config_obter'),
    textos_obter: () => ponte.chamar('textos_obter'),
    textos_padrao: () => ponte.chamar('textos_padrao'),
    formas_todas: () => ponte.chamar('formas_todas'),
    formas_pagamento_listar: () => ponte.chamar('formas_pagamento_listar'),
    caixa_dia: () => ponte.chamar('caixa_dia', {data: hoje}),
    pagar_listar: () => ponte.chamar('pagar_listar', {f: {situacao: 'todas', ...periodo}}),
    receber_listar: () =>
      ponte.chamar('receber_listar', {f: {situacao: 'abertas', inicio: '', fim: ''}}),
    painel: () => ponte.chamar('painel'),
    rel_comissoes: () => ponte.chamar('rel_comissoes', {...periodo, usuarioId: null}),
    rel_os_status: () => ponte.chamar('rel_os_status', periodo),
    rel_faturamento: () => ponte.chamar('rel_faturamento', periodo),
    rel_parados: () => ponte.chamar('rel_parados', {dias: 0}),
    rel_mais_vendidos: () => ponte.chamar('rel_mais_vendidos', periodo),
    rel_compras_fornecedor: () => ponte.chamar('rel_compras_fornecedor', periodo),
    empresa_obter: () => ponte.chamar('empresa_obter'),
    backup_info: () => ponte.chamar('backup_info'),
  };

  const faltas: string[] = [];
  const vazios: string[] = [];
  for (const [cmd, chaves] of Object.entries(CHAVES_RESPOSTA)) {
    const ler = leituras[cmd as ComandoComRegistro];
    const resposta = ler ? await ler() : vistas.get(cmd);
    if (resposta === undefined) faltas.push(`${cmd}: não foi chamado`);
    else comparar(chaves as Chaves, resposta, cmd, faltas, vazios);
  }
  expect(faltas).toEqual([]);
  // Every declared record was there to be compared.
  expect(vazios).toEqual([]);
});
