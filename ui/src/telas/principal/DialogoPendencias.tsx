// What became of a terminal's writes that were left without an answer (the program was closed,
// the server went down, the clerk cleared a cart in doubt): told once, over the screen the clerk is
// on, as soon as the server could be asked.
import {Modal, RodapeDialogo} from '../../componentes';

export function DialogoPendencias({textos, aoFechar}: {textos: string[]; aoFechar: () => void}) {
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
      <p class="suave">Estes pedidos ficaram sem resposta. O servidor conferiu:</p>
      <ul class="pendencias">
        {textos.map((t, i) => (
          <li key={i}>{t}</li>
        ))}
      </ul>
    </Modal>
  );
}
