// WhatsApp messages: templates filled with an order's data, opened as a click-to-chat link.
import type {OsDetalhe} from '../../ponte';

export type IdModeloWhatsapp = 'entrada' | 'orcamento' | 'pronto' | 'garantia' | 'devolucao';

/** The number in the international form the link needs; empty when it is not usable. */
export function telefoneWhatsapp(_texto: string): string {
  return '';
}

export function linkWhatsapp(_telefone: string, _mensagem: string): string {
  return '';
}

export function modeloPadrao(_os: OsDetalhe): IdModeloWhatsapp {
  return 'entrada';
}

export function DialogoWhatsapp(_p: {
  os: OsDetalhe;
  modelo: IdModeloWhatsapp;
  aoFechar: () => void;
}) {
  return null;
}
