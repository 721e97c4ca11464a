import type {ComponentChildren} from 'preact';

import {CaixaErro} from './CaixaErro';
import {Modal} from './Modal';
import {RodapeDialogo} from './RodapeDialogo';
import {usarAcao} from '../ganchos/usarAcao';
import type {Escritas} from '../ponte';

export interface PropsConfirmacao {
  titulo: ComponentChildren;
  texto: ComponentChildren;
  botao: string;
  perigo?: boolean;
  /** "Voltar" takes the focus, not the button that confirms: Enter does nothing grave. */
  focarVoltar?: boolean;
  /** What confirming does; its writes go through `c`, with the confirmation's key. */
  aoConfirmar: (c: Escritas) => unknown;
  aoFechar: () => void;
}

/** A question before an action; its button takes the focus, so Enter confirms (unless `focarVoltar`). */
export function Confirmacao({
  titulo,
  texto,
  botao,
  perigo,
  focarVoltar,
  aoConfirmar,
  aoFechar,
}: PropsConfirmacao) {
  // Closed once done, also when what it confirmed has redrawn the screen around it meanwhile.
  const {rodar, rodando, erro} = usarAcao(async (c) => {
    await aoConfirmar(c);
    aoFechar();
  });
  const confirmar = () => void rodar();

  return (
    <Modal
      titulo={titulo}
      aoFechar={aoFechar}
      rodape={
        <RodapeDialogo
          fechar="Voltar"
          rotulo={botao}
          perigo={perigo}
          desativado={rodando}
          focarPrincipal={!focarVoltar}
          focarFechar={focarVoltar}
          aoConfirmar={confirmar}
          aoFechar={aoFechar}
        />
      }
    >
      <CaixaErro msg={erro} />
      <div>{texto}</div>
    </Modal>
  );
}
