// What became of a terminal's writes that were left without an answer (the program was closed,
// the server went down, the clerk cleared a cart in doubt): told once, over the screen the clerk is
// on, as soon as the server could be asked. When the terminal could not ask, the text says why.
import {CaixaErro, Modal, RodapeDialogo} from '../../componentes';

export interface PropsDialogoPedidosPendentes {
  textos: string[];
  /** Why the terminal could not ask its server, or ''. */
  erro: string;
  /** This computer works through a server (else it checked its own writes in its own data). */
  terminal: boolean;
  aoFechar: () => void;
}

export function DialogoPedidosPendentes({
  textos,
  erro,
  terminal,
  aoFechar,
}: PropsDialogoPedidosPendentes) {
  return (
    <Modal
      titulo="Pedidos sem resposta"
      aoFechar={aoFechar}
      rodape={
        <RodapeDialogo
          fechar={null}
          rotulo="OK"
          focarPrincipal
          aoConfirmar={aoFechar}
          aoFechar={aoFechar}
        />
      }
    >
      <CaixaErro msg={erro && `Não foi possível conferir os pedidos sem resposta: ${erro}`} />
      {textos.length > 0 && (
        <>
          <p class="suave">
            {terminal
              ? 'Estes pedidos ficaram sem resposta. O servidor conferiu:'
              : 'Estes pedidos ficaram sem resposta na tela quando o programa foi fechado ou a tela recarregada:'}
          </p>
          <ul class="pedidos-pendentes">
            {textos.map((t, i) => (
              <li key={i}>{t}</li>
            ))}
          </ul>
        </>
      )}
    </Modal>
  );
}
