// The nine editable texts, in the order the texts screen shows them.
import type {Textos} from '../../ponte';

export type CampoTexto = keyof Textos;

export interface DefinicaoTexto {
  campo: CampoTexto;
  rotulo: string;
  dica: string;
  grupo: 'doc' | 'zap';
  linhas: number;
}

export const camposTextos: readonly DefinicaoTexto[] = [
  {
    campo: 'termo_garantia',
    rotulo: 'Termo de garantia',
    dica: 'Sai no documento "Termo de garantia".',
    grupo: 'doc',
    linhas: 9,
  },
  {
    campo: 'condicoes_entrada',
    rotulo: 'Condições na entrada',
    dica: 'Sai no comprovante de entrada, antes das assinaturas.',
    grupo: 'doc',
    linhas: 4,
  },
  {
    campo: 'condicoes_orcamento',
    rotulo: 'Condições no orçamento',
    dica: 'Validade, prazos, forma de pagamento.',
    grupo: 'doc',
    linhas: 3,
  },
  {
    campo: 'condicoes_entrega',
    rotulo: 'Texto no comprovante de entrega',
    dica: 'Declaração de retirada assinada pelo cliente.',
    grupo: 'doc',
    linhas: 3,
  },
  {
    campo: 'wa_entrada',
    rotulo: 'WhatsApp · entrada',
    dica: 'Confirma o recebimento do aparelho.',
    grupo: 'zap',
    linhas: 3,
  },
  {
    campo: 'wa_orcamento',
    rotulo: 'WhatsApp · orçamento',
    dica: 'Enviado com o status Aguardando aprovação.',
    grupo: 'zap',
    linhas: 6,
  },
  {
    campo: 'wa_pronto',
    rotulo: 'WhatsApp · aparelho pronto',
    dica: 'Avisa que pode retirar.',
    grupo: 'zap',
    linhas: 3,
  },
  {
    campo: 'wa_garantia',
    rotulo: 'WhatsApp · garantia',
    dica: 'Enviado na entrega.',
    grupo: 'zap',
    linhas: 3,
  },
  {
    campo: 'wa_devolucao',
    rotulo: 'WhatsApp · devolução sem reparo',
    dica: 'Orçamento não aprovado: avisa que pode retirar o aparelho.',
    grupo: 'zap',
    linhas: 3,
  },
];

/** Whether two copies of the texts differ in any field. */
export function textosMudaram(a: Textos, b: Textos): boolean {
  return camposTextos.some(({campo}) => a[campo] !== b[campo]);
}

export const OK_TEXTOS = 'Textos salvos. Os próximos documentos e mensagens já saem com eles.';
