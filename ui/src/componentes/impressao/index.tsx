// The print frame, the text markers and the service-order documents.
export {
  AreaImpressao,
  CabecalhoDocumento,
  DocumentoImpresso,
  type FormatoDoc,
  type PropsDocumentoImpresso,
  REGRA_PAGINA,
  RodapeDocumento,
  imprimir,
} from './DocumentoImpresso';
export {linhaContatos, linhaEndereco, linhaRegistros, nomeEmpresa} from './empresa';
export {listaMarcadores, preencherMarcadores} from './marcadores';
export {DialogoImpressaoOs, DocumentoOs, type IdDocumentoOs, documentoPadrao} from './DocumentoOs';
