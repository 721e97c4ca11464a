// What the order's state allows: the edit copy, the workflow buttons, the next step and the change.
import type {IdDocumentoOs} from '../../../componentes/impressao';
import type {IdModeloWhatsapp} from '../../../componentes/whatsapp';
import {dataBr, dinheiro, hoje} from '../../../formatos';
import type {DadosOs, OsDetalhe, Perfil} from '../../../ponte';

/** The ten fields the screen edits, as `os_atualizar` takes them. */
export function copiaEdicao(os: OsDetalhe): DadosOs {
  return {
    prioridade: os.prioridade,
    defeito_relatado: os.defeito_relatado,
    checklist_entrada: os.checklist_entrada.map((c) => ({item: c.item, resp: c.resp})),
    obs_entrada: os.obs_entrada,
    diagnostico: os.diagnostico,
    laudo: os.laudo,
    previsao_entrega: os.previsao_entrega,
    garantia_dias: os.garantia_dias,
    numero_nota: os.numero_nota,
    desconto: os.desconto,
  };
}

/** Whether the edit copy differs from the loaded order (lists compared as whole values). */
export function alterada(os: OsDetalhe, d: DadosOs): boolean {
  return JSON.stringify(copiaEdicao(os)) !== JSON.stringify(copiaEdicao({...os, ...d}));
}

/**
 * The edit copy after the order is loaded again: what the user changed since the previous load is
 * kept, every other field takes the new value.
 */
export function manterEdicoes(antes: OsDetalhe, edicao: DadosOs, depois: OsDetalhe): DadosOs {
  const velha = copiaEdicao(antes);
  const nova = copiaEdicao(depois);
  const r = {...nova} as Record<keyof DadosOs, unknown>;
  for (const k of Object.keys(nova) as (keyof DadosOs)[]) {
    if (JSON.stringify(edicao[k]) !== JSON.stringify(velha[k])) r[k] = edicao[k];
  }
  return r as unknown as DadosOs;
}

export const travada = (os: OsDetalhe) => os.finalizada;
export const recusada = (os: OsDetalhe) => os.recusado_em !== null;
export const aprovada = (os: OsDetalhe) => os.aprovado_em !== null;
export const garantiaAtiva = (os: OsDetalhe) =>
  os.garantia_ate !== null && os.garantia_ate >= hoje();
/**
 * Nothing to charge and nothing decided: a warranty return, or items that all come free. Its
 * repair starts with no estimate to approve.
 */
export const semCobranca = (os: OsDetalhe) =>
  !aprovada(os) &&
  !recusada(os) &&
  os.total <= 0 &&
  (os.os_origem_id !== null || os.itens.length > 0);

/** The card's line about the estimate, for an order not refused. */
export function situacaoOrcamento(os: OsDetalhe): string {
  if (os.aprovado_em) {
    const dia = dataBr(os.aprovado_em.slice(0, 10));
    return os.total > 0 ? `aprovado em ${dia}` : `sem cobrança · reparo liberado em ${dia}`;
  }
  if (semCobranca(os)) {
    return os.os_origem_id !== null
      ? 'garantia sem cobrança · nada a aprovar'
      : 'sem cobrança · nada a aprovar';
  }
  return os.itens.length > 0 ? 'aguardando aprovação do orçamento' : 'orçamento ainda sem itens';
}

export const podeVerSenha = (p: Perfil) => p !== 'atendente';
export const podeReceber = (p: Perfil) => p !== 'tecnico';

export const ETIQUETA_ESTOQUE: Record<string, string> = {
  reservado: 'reservada',
  baixado: 'baixada',
  liberado: 'liberada',
};

export type EfeitoFluxo = {papel: string; ok: string} | 'aprovar' | 'recusar';

export interface BotaoFluxo {
  texto: string;
  estilo: '' | 'primario' | 'perigo';
  efeito: EfeitoFluxo;
}

const CONCLUIR: BotaoFluxo = {
  texto: 'Serviço concluído',
  estilo: 'primario',
  efeito: {papel: 'pronta', ok: 'Serviço concluído. Avise o cliente para retirar.'},
};

/** The workflow buttons of an order that is not locked, in their order. */
export function botoesFluxo(os: OsDetalhe): BotaoFluxo[] {
  if (travada(os)) return [];
  const papel = os.status.papel;
  const temItens = os.itens.length > 0;
  const gratis = semCobranca(os);
  const orcamentoAberto = !aprovada(os) && !recusada(os) && temItens && !gratis;
  const b: BotaoFluxo[] = [];
  if (papel === 'aberta')
    b.push({
      texto: 'Iniciar diagnóstico',
      estilo: 'primario',
      efeito: {papel: 'diagnostico', ok: 'Diagnóstico iniciado.'},
    });
  if (gratis && (papel === 'diagnostico' || papel === 'aguardando_aprovacao' || papel === null))
    b.push({
      texto: 'Iniciar reparo',
      estilo: 'primario',
      efeito: {papel: 'execucao', ok: 'Reparo iniciado, sem cobrança: não há orçamento a aprovar.'},
    });
  if (papel === 'diagnostico' && temItens && !aprovada(os) && !gratis)
    b.push({
      texto: 'Enviar orçamento ao cliente',
      estilo: '',
      efeito: {
        papel: 'aguardando_aprovacao',
        ok: 'Orçamento pronto. Envie para o cliente aprovar (imprimir ou WhatsApp).',
      },
    });
  if (
    orcamentoAberto &&
    (papel === 'diagnostico' || papel === 'aguardando_aprovacao' || papel === null)
  ) {
    b.push({texto: 'Orçamento não aprovado', estilo: 'perigo', efeito: 'recusar'});
    b.push({texto: 'Orçamento aprovado', estilo: 'primario', efeito: 'aprovar'});
  }
  if (papel === 'execucao') {
    b.push({
      texto: 'Aguardando peça',
      estilo: '',
      efeito: {papel: 'aguardando_peca', ok: 'OS aguardando peça.'},
    });
    b.push(CONCLUIR);
  }
  if (papel === 'aguardando_peca')
    b.push({
      texto: 'Peça chegou',
      estilo: 'primario',
      efeito: {papel: 'execucao', ok: 'Peça chegou: OS em execução.'},
    });
  if (papel === null && aprovada(os)) b.push(CONCLUIR);
  if (papel === 'pronta')
    b.push({
      texto: 'Entregar ao cliente',
      estilo: 'primario',
      efeito: {papel: 'entregue', ok: 'OS entregue. A garantia começou a contar.'},
    });
  if (papel === 'devolucao')
    b.push({
      texto: 'Devolver ao cliente e encerrar',
      estilo: 'primario',
      efeito: {papel: 'entregue', ok: 'Aparelho devolvido. OS encerrada.'},
    });
  return b;
}

/** The text shown instead of a delivery while money is missing; null when delivery may go on. */
export function bloqueioEntrega(os: OsDetalhe, papel: string): string | null {
  if (papel !== 'entregue' || os.falta <= 0) return null;
  const verbo = recusada(os) ? 'devolver' : 'entregar';
  return `Para ${verbo}, registre o pagamento de ${dinheiro(os.falta)} (ou lance a prazo) e clique de novo.`;
}

export type BotaoPasso = {texto: string} & ({imprimir: IdDocumentoOs} | {zap: IdModeloWhatsapp});

export interface Passo {
  texto: string;
  botoes: BotaoPasso[];
}

export const JANELA_ENTRADA_MS = 1_800_000;

/** A core date-time text read as local time, in ms. */
export function instanteLocal(dataHora: string): number {
  const [d, h = '00:00:00'] = dataHora.split(' ');
  const [a, m, dia] = d.split('-').map(Number);
  const [hh, mm, ss] = h.split(':').map(Number);
  return new Date(a, m - 1, dia, hh, mm, ss || 0).getTime();
}

/** The next-step strip: the first row that matches, or null. */
export function proximoPasso(os: OsDetalhe, agora: number): Passo | null {
  const papel = os.status.papel;
  if (
    os.itens.length === 0 &&
    papel === 'aberta' &&
    agora - instanteLocal(os.criado_em) < JANELA_ENTRADA_MS
  )
    return {
      texto: 'OS aberta. Entregue o comprovante de entrada ao cliente.',
      botoes: [
        {texto: 'Imprimir entrada', imprimir: 'entrada'},
        {texto: 'WhatsApp de entrada', zap: 'entrada'},
      ],
    };
  if (papel === 'aguardando_aprovacao')
    return {
      texto: 'Aguardando aprovação do cliente: envie o orçamento.',
      botoes: [
        {texto: 'Imprimir orçamento', imprimir: 'orcamento'},
        {texto: 'Enviar orçamento no WhatsApp', zap: 'orcamento'},
      ],
    };
  if (papel === 'pronta')
    return {
      texto: 'Aparelho pronto: avise o cliente para retirar.',
      botoes: [{texto: 'Avisar no WhatsApp', zap: 'pronto'}],
    };
  if (papel === 'devolucao') {
    const motivo = os.motivo_recusa ? ` (${os.motivo_recusa})` : '';
    const taxa = os.taxa_diagnostico
      ? ` e receba a taxa de diagnóstico (${dinheiro(os.taxa_diagnostico)})`
      : '';
    return {
      texto: `Orçamento não aprovado${motivo}: devolva o aparelho ao cliente${taxa}.`,
      botoes: [{texto: 'Avisar no WhatsApp', zap: 'devolucao'}],
    };
  }
  if (papel === 'entregue' && recusada(os))
    return {
      texto: 'Aparelho devolvido sem reparo. OS encerrada.',
      botoes: [{texto: 'Comprovante de devolução', imprimir: 'entrega'}],
    };
  if (papel === 'entregue')
    return {
      texto: 'OS entregue: imprima o comprovante e o termo de garantia.',
      botoes: [
        {texto: 'Comprovante de entrega', imprimir: 'entrega'},
        {texto: 'Termo de garantia', imprimir: 'garantia'},
        {texto: 'Garantia no WhatsApp', zap: 'garantia'},
      ],
    };
  return null;
}

/**
 * What a payment registers and the change it gives: in cash at most what is missing, the rest is
 * change; any other method registers the amount as typed.
 */
export function troco(valor: number, falta: number, dinheiro: boolean) {
  if (!dinheiro) return {registrado: valor, troco: 0};
  return {registrado: Math.min(valor, falta), troco: Math.max(0, valor - falta)};
}

/** The most a photo may hold once decoded; the core refuses more with the same text. */
export const FOTO_MAXIMA = 8_000_000;
export const ERRO_FOTO_GRANDE = 'Foto muito grande.';

/**
 * A photo that came without its image: the order's photos together pass what one answer carries,
 * or its file could not be read.
 */
export const FOTO_SEM_IMAGEM =
  'Esta foto não veio com as outras: juntas, as fotos desta OS passam do que se manda de uma ' +
  'vez, ou o arquivo dela não pôde ser lido. Procure o arquivo dela na pasta de dados, ao lado ' +
  'do banco.';

/** Decoded bytes of a base64 data URL. */
export function bytesDataUrl(url: string): number {
  const b64 = url.slice(url.indexOf(',') + 1);
  const pad = b64.endsWith('==') ? 2 : b64.endsWith('=') ? 1 : 0;
  return Math.floor((b64.length * 3) / 4) - pad;
}
