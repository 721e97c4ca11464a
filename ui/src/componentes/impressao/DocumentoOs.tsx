// The four service-order documents.
import type {OsDetalhe, Textos} from '../../ponte';
import type {FormatoDoc} from './DocumentoImpresso';

export type IdDocumentoOs = 'entrada' | 'orcamento' | 'entrega' | 'garantia';

export function documentoPadrao(_os: OsDetalhe): IdDocumentoOs {
  return 'entrada';
}

export function DocumentoOs(_p: {
  os: OsDetalhe;
  doc: IdDocumentoOs;
  formato: FormatoDoc;
  textos: Textos;
}) {
  return null;
}

export function DialogoImpressaoOs(_p: {os: OsDetalhe; doc: IdDocumentoOs; aoFechar: () => void}) {
  return null;
}
