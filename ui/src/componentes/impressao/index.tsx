// The print frame: one document drawn as page content, shown as a preview and printed by the window.
import type {ComponentChildren} from 'preact';

import type {Empresa, OsDetalhe, Textos} from '../../ponte';

export type FormatoDoc = 'a4' | 'cupom';
export type IdDocumentoOs = 'entrada' | 'orcamento' | 'entrega' | 'garantia';

export interface PropsDocumentoImpresso {
  formato: FormatoDoc;
  titulo: string;
  numero?: string;
  data?: string;
  children: ComponentChildren;
}

export function DocumentoImpresso(p: PropsDocumentoImpresso) {
  return (
    <div class={`doc doc-${p.formato}`}>
      <div class="doc-corpo">{p.children}</div>
    </div>
  );
}

export function AreaImpressao(_p: {formato: FormatoDoc; children: ComponentChildren}) {
  return null;
}

/** The window's own printing (the system print dialog, which also saves PDF). */
export function imprimir(): void {
  window.print();
}

export function preencherMarcadores(modelo: string, _os: OsDetalhe, _empresa: Empresa): string {
  return modelo;
}

export const listaMarcadores: {marcador: string; descricao: string}[] = [];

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
