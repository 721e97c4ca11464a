import type {ComponentChildren} from 'preact';
import {useState} from 'preact/hooks';

import {CaixaErro} from './CaixaErro';
import {Modal} from './Modal';
import {usarMontado} from '../ganchos/usarMontado';

export interface PropsConfirmacao {
  titulo: ComponentChildren;
  texto: ComponentChildren;
  botao: string;
  perigo?: boolean;
  aoConfirmar: () => unknown;
  aoFechar: () => void;
}

export function Confirmacao({
  titulo,
  texto,
  botao,
  perigo,
  aoConfirmar,
  aoFechar,
}: PropsConfirmacao) {
  const [erro, setErro] = useState('');
  const [rodando, setRodando] = useState(false);
  const montado = usarMontado();

  const confirmar = async () => {
    setErro('');
    setRodando(true);
    try {
      await aoConfirmar();
      if (montado.current) aoFechar();
    } catch (e) {
      if (montado.current) setErro(typeof e === 'string' ? e : String(e));
    } finally {
      if (montado.current) setRodando(false);
    }
  };

  return (
    <Modal
      titulo={titulo}
      aoFechar={aoFechar}
      rodape={
        <>
          <button type="button" class="btn" onClick={aoFechar}>
            Voltar
          </button>
          <button
            type="button"
            class={perigo ? 'btn perigo-cheio' : 'btn primario'}
            disabled={rodando}
            onClick={confirmar}
          >
            {botao}
          </button>
        </>
      }
    >
      <CaixaErro msg={erro} />
      <div>{texto}</div>
    </Modal>
  );
}
