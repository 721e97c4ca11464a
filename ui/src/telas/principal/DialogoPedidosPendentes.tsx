// What became of a terminal's writes that were left without an answer (the program was closed,
// the server went down, the clerk cleared a cart in doubt): told once, over the screen the clerk is
// on, as soon as the server could be asked. When the terminal could not ask, the text says why.
// Once a sentence is on screen and the clerk acted after it (or it stood there a while in view), the
// page says so and the program forgets its write: until then it keeps it, and tells it again after
// a restart or a reload.
import {useEffect, useRef} from 'preact/hooks';

import {CaixaErro, Modal, RodapeDialogo} from '../../componentes';
import {type PedidoContado, mostradas} from '../../ponte';

export interface PropsDialogoPedidosPendentes {
  pedidos: PedidoContado[];
  /** Why the terminal could not ask its server, or ''. */
  erro: string;
  /** This computer works through a server (else it checked its own writes in its own data). */
  terminal: boolean;
  aoFechar: () => void;
}

export function DialogoPedidosPendentes({
  pedidos,
  erro,
  terminal,
  aoFechar,
}: PropsDialogoPedidosPendentes) {
  const ditos = useRef(new Set<string>());
  useEffect(() => {
    const novos = pedidos.map((p) => p.chave).filter((c) => !ditos.current.has(c));
    if (!novos.length) return;
    for (const c of novos) ditos.current.add(c);
    mostradas.desenhar(...novos);
  }, [pedidos]);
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
      {pedidos.length > 0 && (
        <>
          <p class="suave">
            {terminal
              ? 'Estes pedidos ficaram sem resposta. O servidor conferiu:'
              : 'Estes pedidos ficaram sem resposta na tela quando o programa foi fechado ou a tela recarregada:'}
          </p>
          <ul class="pedidos-pendentes">
            {pedidos.map((p) => (
              <li key={p.chave}>{p.texto}</li>
            ))}
          </ul>
        </>
      )}
    </Modal>
  );
}
