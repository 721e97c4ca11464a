// WhatsApp messages: which template an order is offered, the number rule and the click-to-chat link.
import type {OsDetalhe, Textos} from '../../ponte';
import {soDigitos} from '../../formatos';

export type IdModeloWhatsapp = 'entrada' | 'orcamento' | 'pronto' | 'garantia' | 'devolucao';

export interface DefModeloWhatsapp {
  id: IdModeloWhatsapp;
  aba: string;
  campo: keyof Textos;
}

/** In the order of the dialog's tabs. */
export const modelosWhatsapp: readonly DefModeloWhatsapp[] = [
  {id: 'entrada', aba: 'Entrada', campo: 'wa_entrada'},
  {id: 'orcamento', aba: 'Orçamento', campo: 'wa_orcamento'},
  {id: 'pronto', aba: 'Aparelho pronto', campo: 'wa_pronto'},
  {id: 'garantia', aba: 'Garantia', campo: 'wa_garantia'},
  {id: 'devolucao', aba: 'Devolução', campo: 'wa_devolucao'},
];

/** The templates offered for the order, in table order. */
export function modelosOferecidos(os: OsDetalhe): DefModeloWhatsapp[] {
  const fora: IdModeloWhatsapp[] = os.recusado_em ? ['garantia', 'pronto'] : ['devolucao'];
  return modelosWhatsapp.filter((m) => !fora.includes(m.id));
}

/** The template the order's message starts at. */
export function modeloPadrao(os: OsDetalhe): IdModeloWhatsapp {
  if (os.recusado_em) return 'devolucao';
  const papel = os.status?.papel;
  if (papel === 'aguardando_aprovacao') return 'orcamento';
  if (papel === 'pronta') return 'pronto';
  if (papel === 'entregue') return 'garantia';
  if (os.itens.length > 0 && !os.aprovado_em) return 'orcamento';
  return 'entrada';
}

/** What the return message's shipped text says before the device goes back. */
const AINDA_PARA_RETIRAR =
  'o aparelho já está disponível para retirada aqui na {empresa}, sem reparo';

/**
 * The template text of a message for the order: the shop's text, except that the return message,
 * once the device was handed back, no longer says it is waiting to be collected.
 */
export function textoModelo(id: IdModeloWhatsapp, os: OsDetalhe, texto: string): string {
  if (id !== 'devolucao' || os.status?.papel !== 'entregue') return texto;
  return texto.replace(AINDA_PARA_RETIRAR, 'o aparelho foi devolvido sem reparo');
}

/**
 * A number in the international form the link needs: a Brazilian one gets its country code 55
 * before the area code and number; one written with "+" already has its country code and is taken
 * as it is. Empty when it is not usable.
 */
export function telefoneWhatsapp(texto: string): string {
  if (texto.trimStart().startsWith('+')) {
    const d = soDigitos(texto);
    return /^[1-9]\d{7,14}$/.test(d) ? d : '';
  }
  let d = soDigitos(texto).replace(/^0+/, '');
  if (d.length === 10 || d.length === 11) d = `55${d}`;
  return d.length === 12 || d.length === 13 ? d : '';
}

export const ENDERECO_WHATSAPP = 'https://wa.me/';
const LINK_WHATSAPP = /^https:\/\/wa\.me\/[1-9]\d{7,14}\?text=[A-Za-z0-9%\-_.!~*'()]*$/;

// A half of a surrogate pair on its own cannot be encoded; it becomes the replacement character.
const SURROGATO_SOLTO = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** The click-to-chat link of the number and the message; empty when the number is not usable. */
export function linkWhatsapp(telefone: string, mensagem: string): string {
  const numero = telefoneWhatsapp(telefone);
  if (!numero) return '';
  const texto = encodeURIComponent(mensagem.replace(SURROGATO_SOLTO, '\uFFFD'));
  return `${ENDERECO_WHATSAPP}${numero}?text=${texto}`;
}

/** Whether the text is a link `linkWhatsapp` builds: the only thing the message path opens. */
export function linkWhatsappValido(link: string): boolean {
  return LINK_WHATSAPP.test(link);
}
