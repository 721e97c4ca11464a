// What the service-order documents say, apart from how they are drawn.
import type {Empresa, Equipamento, OsDetalhe, OsRecebimento, Prioridade, Textos} from '../../ponte';
import {dataBr, dataHoraBr, dinheiro, hoje} from '../../formatos';
import {type SentidoResposta, sentidoResposta} from '../os/respostas';
import {preencherMarcadores} from './marcadores';

export type IdDocumentoOs = 'entrada' | 'orcamento' | 'entrega' | 'garantia';

export interface DefDocumentoOs {
  id: IdDocumentoOs;
  aba: string;
  titulo: string;
  condicoes: keyof Textos;
}

/** In the order of the print dialog's tabs. */
export const documentosOs: readonly DefDocumentoOs[] = [
  {
    id: 'entrada',
    aba: 'Entrada',
    titulo: 'Ordem de serviço · Entrada',
    condicoes: 'condicoes_entrada',
  },
  {id: 'orcamento', aba: 'Orçamento', titulo: 'Orçamento', condicoes: 'condicoes_orcamento'},
  {id: 'entrega', aba: 'Entrega', titulo: 'Comprovante de entrega', condicoes: 'condicoes_entrega'},
  {
    id: 'garantia',
    aba: 'Termo de garantia',
    titulo: 'Termo de garantia',
    condicoes: 'termo_garantia',
  },
];

export const rotuloPrioridade: Record<Prioridade, string> = {
  baixa: 'Baixa',
  normal: 'Normal',
  alta: 'Alta',
  urgente: 'Urgente',
};

export const DECLARACAO_DEVOLUCAO =
  'Declaro que recebi de volta o aparelho descrito acima, sem reparo, no mesmo estado em que foi deixado.';

export function recusada(os: OsDetalhe): boolean {
  return Boolean(os.recusado_em);
}

/** The delivery of an order whose estimate was refused: the device goes back unrepaired. */
export function devolucao(os: OsDetalhe, doc: IdDocumentoOs): boolean {
  return doc === 'entrega' && recusada(os);
}

/** The estimate of an order whose estimate was refused: its items as they were quoted, told as not
 * approved, with the fee that is charged instead. */
export function orcamentoRecusado(os: OsDetalhe, doc: IdDocumentoOs): boolean {
  return doc === 'orcamento' && recusada(os);
}

/** The total under a document's items: a refused order's own total is its diagnosis fee, while its
 * estimate still shows what the items came to. */
export function totalDosItens(os: OsDetalhe, doc: IdDocumentoOs): number {
  return orcamentoRecusado(os, doc) ? os.subtotal - os.desconto : os.total;
}

/** The document a print of the order starts at. */
export function documentoPadrao(os: OsDetalhe): IdDocumentoOs {
  const papel = os.status?.papel;
  if (papel === 'entregue') return 'entrega';
  if (papel === 'aguardando_aprovacao' || (os.itens.length > 0 && !os.aprovado_em)) {
    return 'orcamento';
  }
  return 'entrada';
}

/** The tabs a print of the order offers: no warranty once refused, the delivery as a return. */
export function documentosOferecidos(os: OsDetalhe): {id: IdDocumentoOs; aba: string}[] {
  if (!recusada(os)) return documentosOs.map(({id, aba}) => ({id, aba}));
  return documentosOs
    .filter((d) => d.id !== 'garantia')
    .map(({id, aba}) => ({id, aba: id === 'entrega' ? 'Devolução' : aba}));
}

/** The device as a document names it: type, make and model. */
export function descricaoAparelho(e: Equipamento): string {
  return [e.tipo_nome, e.marca, e.modelo]
    .map((p) => (p ?? '').trim())
    .filter(Boolean)
    .join(' ');
}

/** day/month/year of a date, or of the date part of a date-time. */
export function dataCurta(valor: string): string {
  return dataBr(valor.slice(0, 10));
}

export function dataDocumento(os: OsDetalhe, doc: IdDocumentoOs): string {
  if (doc === 'entrada') return dataHoraBr(os.criado_em);
  if ((doc === 'entrega' || doc === 'garantia') && os.data_entrega) {
    return dataCurta(os.data_entrega);
  }
  return dataBr(hoje());
}

export function tituloDocumento(os: OsDetalhe, doc: IdDocumentoOs): string {
  if (devolucao(os, doc)) return 'Comprovante de devolução';
  return documentosOs.find((d) => d.id === doc)!.titulo;
}

/** The document's conditions text, its markers filled. */
export function condicoesDocumento(
  os: OsDetalhe,
  doc: IdDocumentoOs,
  textos: Textos,
  empresa: Empresa,
): string {
  const modelo = devolucao(os, doc)
    ? DECLARACAO_DEVOLUCAO
    : (textos[documentosOs.find((d) => d.id === doc)!.condicoes] ?? '');
  return preencherMarcadores(modelo, os, empresa);
}

/** Whether the warranty will print "a contar da data de entrega": not delivered yet. */
export function garantiaSemEntrega(os: OsDetalhe, doc: IdDocumentoOs): boolean {
  return (doc === 'entrega' || doc === 'garantia') && !os.data_entrega && !recusada(os);
}

/** The warranty sentence of the A4 delivery and warranty documents. */
export function fraseGarantia(os: OsDetalhe): string {
  const prazo =
    os.data_entrega && os.garantia_ate
      ? `, de ${dataCurta(os.data_entrega)} até ${dataCurta(os.garantia_ate)}`
      : ', a contar da data de entrega';
  return `${os.garantia_dias} dias${prazo}.`;
}

/**
 * The A4 return's sentence: the refusal, with the clerk's reason in brackets when there is one, and
 * that no service was done. The reason's own closing stop (a clerk ends a sentence with one) is
 * left out, so that the brackets close the reason and one stop the sentence: never "caro.).".
 */
export function fraseDevolucao(os: OsDetalhe): string {
  const motivo = os.motivo_recusa.trim().replace(/[\s.;,:]+$/u, '');
  return `Orçamento não aprovado pelo cliente${motivo ? ` (${motivo})` : ''}. Nenhum serviço foi executado.`;
}

export function taxaTexto(os: OsDetalhe): string {
  return os.taxa_diagnostico > 0 ? dinheiro(os.taxa_diagnostico) : 'isenta';
}

export function pago(r: OsRecebimento): boolean {
  return Boolean(r.pago_em);
}

/** A payment line of the A4 documents. */
export function linhaPagamento(r: OsRecebimento): string {
  if (pago(r)) return `${r.forma_nome || 'Pago'}: ${dinheiro(r.valor)}`;
  const vence = r.vencimento ? `, vence em ${dataCurta(r.vencimento)}` : '';
  return `A prazo: ${dinheiro(r.valor)}${vence}`;
}

const SINAL: Record<SentidoResposta, string> = {bom: '☑', alerta: '☒', '': '☐'};

/**
 * The box sign of an intake check-list answer, by what the answer means for the item, as the screen
 * colours it: "☑" fine, "☒" a warning (a defect present, or something that does not work), "☐"
 * unanswered; and the answer as said.
 */
export function sinalChecklist(item: string, resp: string): {sinal: string; resposta: string} {
  const sinal = SINAL[sentidoResposta(item, resp)];
  if (resp === 'sim') return {sinal, resposta: ': sim'};
  if (resp === 'nao') return {sinal, resposta: ': não'};
  return {sinal, resposta: ''};
}

export function respondido(resp: string): boolean {
  return resp === 'sim' || resp === 'nao';
}
