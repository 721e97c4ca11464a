// The print dialog of a service order: which document, which paper, a preview and the print.
import {useState} from 'preact/hooks';

import {CaixaErro} from '../CaixaErro';
import {RodapeDialogo} from '../RodapeDialogo';
import {Modal} from '../Modal';
import {numeroOs} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {cmd, type OsDetalhe} from '../../ponte';
import {Abas} from '../Abas';
import {AreaImpressao, type FormatoDoc, imprimir} from './DocumentoImpresso';
import {DocumentoOs} from './DocumentoOs';
import {type IdDocumentoOs, documentosOferecidos, garantiaSemEntrega} from './documentosOs';
import {formatoGuardado, guardarFormato} from './formatoGuardado';

const FORMATOS: readonly {id: FormatoDoc; rotulo: string}[] = [
  {id: 'a4', rotulo: 'A4'},
  {id: 'cupom', rotulo: 'Cupom 80 mm'},
];

export interface PropsDialogoImpressaoOs {
  os: OsDetalhe;
  doc: IdDocumentoOs;
  aoFechar: () => void;
}

export function DialogoImpressaoOs({os, doc: inicial, aoFechar}: PropsDialogoImpressaoOs) {
  const oferecidos = documentosOferecidos(os);
  const [doc, setDoc] = useState<IdDocumentoOs>(
    oferecidos.some((d) => d.id === inicial) ? inicial : oferecidos[0].id,
  );
  const [formato, setFormato] = useState<FormatoDoc>(formatoGuardado);
  const textos = usarCarga(() => cmd.textos(), [], {falha: 'mostrar'});
  const carregados = textos.dados;

  const escolherFormato = (f: FormatoDoc) => {
    setFormato(f);
    guardarFormato(f);
  };

  return (
    <Modal
      titulo={`Imprimir · OS nº ${numeroOs(os.numero)}`}
      largo
      classe="modal-previa"
      aoFechar={aoFechar}
      rodape={
        <RodapeDialogo
          esquerda={
            <span class="nota-rodape">
              Para PDF, escolha "Salvar como PDF" na janela de impressão.
            </span>
          }
          fechar="Fechar"
          rotulo="Imprimir / salvar PDF"
          desativado={!carregados}
          aoConfirmar={imprimir}
          aoFechar={aoFechar}
        />
      }
    >
      <CaixaErro msg={textos.erro} />
      <div class="linha impressao-escolhas">
        <Abas
          rotulo="Documento"
          opcoes={oferecidos.map((d) => ({id: d.id, rotulo: d.aba}))}
          valor={doc}
          aoMudar={setDoc}
        />
        <span class="espaco" />
        <Abas rotulo="Formato" opcoes={FORMATOS} valor={formato} aoMudar={escolherFormato} />
      </div>
      {garantiaSemEntrega(os, doc) && (
        <div class="aviso">
          A OS ainda não foi entregue: a garantia sai como "a contar da data de entrega".
        </div>
      )}
      {carregados && (
        <>
          <div class="previa-papel">
            <DocumentoOs os={os} doc={doc} formato={formato} textos={carregados} />
          </div>
          <AreaImpressao formato={formato}>
            <DocumentoOs os={os} doc={doc} formato={formato} textos={carregados} />
          </AreaImpressao>
        </>
      )}
    </Modal>
  );
}
