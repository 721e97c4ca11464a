// The print frame, the text markers and the service-order documents.
export {DialogoImpressaoOs} from './DialogoImpressaoOs';
export {
  AreaImpressao,
  CabecalhoDocumento,
  DocumentoImpresso,
  type FormatoDoc,
  type PropsDocumentoImpresso,
  alturaRolo,
  escalaA4,
  regraPagina,
  RodapeDocumento,
  LinhaPartes,
  imprimir,
  usarEmpresa,
} from './DocumentoImpresso';
export {DocumentoOs} from './DocumentoOs';
export {LinhaCupom, LinhasTroco, TextoCupom} from './LinhaCupom';
export {recebidoETroco, separarFim} from './cupom';
export {LINHAS_COM_FECHO, TabelaFolha, levarUltimas} from './TabelaFolha';
export {type IdDocumentoOs, documentoPadrao, documentosOs} from './documentosOs';
export {linhaContatos, linhaEndereco, linhaRegistros, nomeEmpresa} from './empresa';
export {listaMarcadores, preencherMarcadores} from './marcadores';
export {nomeDocumento} from './nomeDocumento';
