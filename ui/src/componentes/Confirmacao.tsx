import type {ComponentChildren} from 'preact';
import {useState} from 'preact/hooks';

import {CaixaErro} from './CaixaErro';
import {Modal} from './Modal';
import {RodapeDialogo} from './RodapeDialogo';
import {usarMontado} from '../ganchos/usarMontado';
import {mensagemErro} from '../ponte/erros';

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
      if (montado.current) setErro(mensagemErro(e));
    } finally {
      if (montado.current) setRodando(false);
    }
  };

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
