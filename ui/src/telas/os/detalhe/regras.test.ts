import {describe, expect, it} from 'vitest';

import type {OsDetalhe, OsItem} from '../../../ponte';
import {
  JANELA_ENTRADA_MS,
  alterada,
  botoesFluxo,
  bloqueioEntrega,
  bytesDataUrl,
  copiaEdicao,
  manterEdicoes,
  instanteLocal,
  proximoPasso,
  situacaoOrcamento,
  troco,
} from './regras';

const item = {id: 1, tipo: 'servico', descricao: 'Troca de tela'} as OsItem;

function ordem(o: Partial<OsDetalhe> & {papel?: string | null}): OsDetalhe {
  const {papel = 'aberta', ...resto} = o;
  return {
    id: 1,
    numero: 7,
    status: {id: 1, nome: 'X', cor: '#000000', ordem: 1, papel, finaliza: false, qtd_os: 0},
    prioridade: 'normal',
    criado_em: '2026-12-15 10:00:00',
    defeito_relatado: 'Não liga',
    obs_entrada: '',
    checklist_entrada: [{item: 'Liga', resp: 'não'}],
    diagnostico: '',
    laudo: '',
    numero_nota: '',
    previsao_entrega: null,
    garantia_dias: 90,
    desconto: 0,
    itens: [],
    falta: 0,
    aprovado_em: null,
    recusado_em: null,
    motivo_recusa: '',
    taxa_diagnostico: 0,
    finalizada: false,
    os_origem_id: null,
    // An estimate with items charges something unless the case says otherwise.
    total: o.itens?.length ? 15000 : 0,
    ...resto,
  } as OsDetalhe;
}

describe('change for cash', () => {
  it.each([
    // valor, falta, cash, registered, change
    [10000, 8000, true, 8000, 2000],
    [10000, 8000, false, 10000, 0],
    [5000, 8000, true, 5000, 0],
    [8000, 8000, true, 8000, 0],
    [8000, 8000, false, 8000, 0],
  ])('%i paid on %i missing (cash %s) registers %i, change %i', (v, f, d, reg, tr) => {
    expect(troco(v, f, d)).toEqual({registrado: reg, troco: tr});
  });
});

describe('workflow buttons', () => {
  const aprovado = '2026-12-15 11:00:00';
  it.each<[string, Partial<OsDetalhe> & {papel?: string | null}, string[]]>([
    ['open', {papel: 'aberta'}, ['Iniciar diagnóstico']],
    ['diagnosis without items', {papel: 'diagnostico'}, []],
    [
      'diagnosis with items',
      {papel: 'diagnostico', itens: [item]},
      ['Enviar orçamento ao cliente', 'Orçamento não aprovado', 'Orçamento aprovado'],
    ],
    [
      'waiting for approval',
      {papel: 'aguardando_aprovacao', itens: [item]},
      ['Orçamento não aprovado', 'Orçamento aprovado'],
    ],
    [
      'refused, back in diagnosis',
      {papel: 'diagnostico', itens: [item], recusado_em: aprovado},
      ['Enviar orçamento ao cliente'],
    ],
    [
      'execution',
      {papel: 'execucao', aprovado_em: aprovado},
      ['Aguardando peça', 'Serviço concluído'],
    ],
    ['waiting for a part', {papel: 'aguardando_peca'}, ['Peça chegou']],
    [
      "shop's own status, open estimate",
      {papel: null, itens: [item]},
      ['Orçamento não aprovado', 'Orçamento aprovado'],
    ],
    [
      "shop's own status, approved",
      {papel: null, itens: [item], aprovado_em: aprovado},
      ['Serviço concluído'],
    ],
    ['ready', {papel: 'pronta'}, ['Entregar ao cliente']],
    ['return', {papel: 'devolucao'}, ['Devolver ao cliente e encerrar']],
    ['locked', {papel: 'entregue', finalizada: true}, []],
    // Nothing to charge: the repair starts with no estimate to approve.
    ['warranty in diagnosis', {papel: 'diagnostico', os_origem_id: 5}, ['Iniciar reparo']],
    [
      'warranty with free parts',
      {papel: 'diagnostico', os_origem_id: 5, itens: [item], total: 0},
      ['Iniciar reparo'],
    ],
    ['a free job', {papel: 'diagnostico', itens: [item], total: 0}, ['Iniciar reparo']],
    [
      'warranty sent for approval',
      {papel: 'aguardando_aprovacao', os_origem_id: 5},
      ['Iniciar reparo'],
    ],
    [
      'warranty that charges something',
      {papel: 'diagnostico', os_origem_id: 5, itens: [item]},
      ['Enviar orçamento ao cliente', 'Orçamento não aprovado', 'Orçamento aprovado'],
    ],
    [
      'warranty repair under way',
      {papel: 'execucao', os_origem_id: 5, aprovado_em: aprovado},
      ['Aguardando peça', 'Serviço concluído'],
    ],
  ])('%s', (_, o, esperado) => {
    expect(botoesFluxo(ordem(o)).map((b) => b.texto)).toEqual(esperado);
  });

  it('moves a repair with nothing to charge to execution', () => {
    const [iniciar] = botoesFluxo(ordem({papel: 'diagnostico', os_origem_id: 5}));
    expect(iniciar.efeito).toMatchObject({papel: 'execucao'});
  });

  it.each<[string, Partial<OsDetalhe>, string]>([
    ['an estimate waiting', {itens: [item]}, 'aguardando aprovação do orçamento'],
    ['nothing estimated yet', {}, 'orçamento ainda sem itens'],
    ['a warranty return', {os_origem_id: 5}, 'garantia sem cobrança · nada a aprovar'],
    ['a free job', {itens: [item], total: 0}, 'sem cobrança · nada a aprovar'],
    ['approved', {itens: [item], aprovado_em: '2026-12-15 11:00:00'}, 'aprovado em 15/12/2026'],
    [
      'a free repair under way',
      {os_origem_id: 5, aprovado_em: '2026-12-15 11:00:00'},
      'sem cobrança · reparo liberado em 15/12/2026',
    ],
  ])("the card's estimate line: %s", (_, o, texto) => {
    expect(situacaoOrcamento(ordem(o))).toBe(texto);
  });

  it('stops a delivery while money is missing, in the words of a return when refused', () => {
    expect(bloqueioEntrega(ordem({falta: 1000}), 'entregue')).toBe(
      'Para entregar, registre o pagamento de R$\u00a010,00 (ou lance a prazo) e clique de novo.',
    );
    expect(
      bloqueioEntrega(ordem({falta: 1000, recusado_em: '2026-12-15 11:00:00'}), 'entregue'),
    ).toMatch(/^Para devolver, /);
    expect(bloqueioEntrega(ordem({falta: 0}), 'entregue')).toBeNull();
    expect(bloqueioEntrega(ordem({falta: 1000}), 'pronta')).toBeNull();
  });
});

describe('next-step strip', () => {
  const aberta = instanteLocal('2026-12-15 10:00:00');
  it('shows the intake step only in the first 30 minutes of an order without items', () => {
    const o = ordem({papel: 'aberta'});
    expect(proximoPasso(o, aberta + 29 * 60_000)?.botoes.map((b) => b.texto)).toEqual([
      'Imprimir entrada',
      'WhatsApp de entrada',
    ]);
    expect(proximoPasso(o, aberta + JANELA_ENTRADA_MS)).toBeNull();
    expect(proximoPasso(ordem({papel: 'aberta', itens: [item]}), aberta + 60_000)).toBeNull();
  });

  it.each<[Partial<OsDetalhe> & {papel?: string | null}, string]>([
    [{papel: 'devolucao'}, 'Orçamento não aprovado: devolva o aparelho ao cliente.'],
    [
      {papel: 'devolucao', motivo_recusa: 'achou caro', taxa_diagnostico: 3000},
      'Orçamento não aprovado (achou caro): devolva o aparelho ao cliente e receba a taxa de diagnóstico (R$\u00a030,00).',
    ],
    [
      {papel: 'entregue', recusado_em: '2026-12-15 11:00:00'},
      'Aparelho devolvido sem reparo. OS encerrada.',
    ],
    [{papel: 'entregue'}, 'OS entregue: imprima o comprovante e o termo de garantia.'],
    [{papel: 'pronta'}, 'Aparelho pronto: avise o cliente para retirar.'],
  ])('%o', (o, texto) => {
    expect(proximoPasso(ordem(o), aberta)?.texto).toBe(texto);
  });
});

describe('edit copy', () => {
  it('is changed by a check-list answer and not by a copy of itself', () => {
    const o = ordem({});
    const d = copiaEdicao(o);
    expect(alterada(o, d)).toBe(false);
    d.checklist_entrada[0].resp = 'sim';
    expect(alterada(o, d)).toBe(true);
    expect(o.checklist_entrada[0].resp).toBe('não');
    expect(alterada(o, {...copiaEdicao(o), previsao_entrega: '2026-12-20'})).toBe(true);
  });
});

it('counts the decoded bytes of a data URL', () => {
  expect(bytesDataUrl('data:image/png;base64,AAAA')).toBe(3);
  expect(bytesDataUrl('data:image/png;base64,AAA=')).toBe(2);
  expect(bytesDataUrl('data:image/png;base64,AA==')).toBe(1);
});

it('keeps what was typed through a reload and takes the rest from the new order', () => {
  const antes = ordem({diagnostico: 'a', laudo: 'x'});
  const edicao = {...copiaEdicao(antes), diagnostico: 'digitado'};
  const depois = ordem({diagnostico: 'a', laudo: 'y', garantia_dias: 0});
  expect(manterEdicoes(antes, edicao, depois)).toEqual({
    ...copiaEdicao(depois),
    diagnostico: 'digitado',
  });
});
