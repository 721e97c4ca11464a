import {Confirmacao} from '../../componentes';
import {recomecar} from '../recomecar';
import {lembrarRestauracao} from './restauracao';

export interface PropsConfirmarRestauracao {
  arquivo: string;
  aoFechar: () => void;
}

/** Restores the archive after the user confirms, then starts the page over. */
export function ConfirmarRestauracao({arquivo, aoFechar}: PropsConfirmarRestauracao) {
  return (
    <Confirmacao
      titulo="Restaurar backup"
      perigo
      botao="Restaurar"
      aoFechar={aoFechar}
      aoConfirmar={async (c) => {
        await c.backupRestaurar(arquivo);
        lembrarRestauracao(arquivo);
        await recomecar(c);
      }}
      texto={
        <>
          <p>
            Os dados atuais serão <b>substituídos</b> pelos do backup:
          </p>
          <p class="pequeno mono restaurar-caminho">{arquivo}</p>
          <p>
            Antes, o programa faz um backup do estado atual (aparece na lista como o mais recente),
            então dá para voltar atrás.
          </p>
          <p class="pequeno suave">
            Depois da restauração o programa volta para a tela de entrada. Entre com um usuário do
            backup.
          </p>
        </>
      }
    />
  );
}
