import {useState} from 'preact/hooks';

import {CaixaErro} from '../../componentes';
import {mensagemErro, rede} from '../../ponte';
import {MolduraAviso} from './AvisoServidorIndisponivel';
import {recomecar} from '../recomecar';

export interface PropsOutroServidor {
  /** The terminal's server address, where the other server answered. */
  servidor: string | null;
  /** The core's text: that server's company name, and that nothing was sent to it. */
  texto: string;
  /** The whole window (no screen behind yet), else a backdrop over everything. */
  cheia: boolean;
}

/**
 * Another server of this program answers where the terminal's was (a replaced computer, another
 * shop's): told before anything is sent to it, and the clerk chooses whether to connect to it or to
 * look for the shop's server.
 */
export function AvisoOutroServidor({servidor, texto, cheia}: PropsOutroServidor) {
  const [erro, setErro] = useState('');
  const [rodando, setRodando] = useState(false);
  const agir = async (acao: () => Promise<unknown>) => {
    setErro('');
    setRodando(true);
    try {
      await acao();
    } catch (e) {
      setErro(mensagemErro(e));
      setRodando(false);
      return;
    }
    await recomecar();
  };

  const conteudo = (
    <div class="indisponivel" role="alertdialog" aria-modal="true" aria-labelledby="outro-titulo">
      <h2 id="outro-titulo">Outro servidor neste endereço</h2>
      <p>{mensagemErro(texto)}</p>
      <p class="pequeno suave">
        Se este computador é agora o servidor da loja, conecte-se a ele. Os pedidos sem resposta do
        servidor anterior serão mostrados como enviados a outro servidor.
      </p>
      <CaixaErro msg={erro} />
      <div class="acoes">
        <button
          type="button"
          class="btn"
          disabled={rodando}
          onClick={() => void agir(() => rede.desconectar())}
        >
          Procurar o servidor da loja
        </button>
        <button
          type="button"
          class="btn primario"
          disabled={rodando || !servidor}
          onClick={() => servidor && void agir(() => rede.conectar(servidor, true))}
        >
          Conectar a este servidor
        </button>
      </div>
    </div>
  );

  return <MolduraAviso cheia={cheia}>{conteudo}</MolduraAviso>;
}
