// The message dialog of a service order: template, number and text, opened in WhatsApp.
import {useEffect, useRef, useState} from 'preact/hooks';

import {Abas} from '../Abas';
import {Campo} from '../Campo';
import {DialogoFormulario} from '../DialogoFormulario';
import {preencherMarcadores, usarEmpresa} from '../impressao';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {cmd, type OsDetalhe, plugins} from '../../ponte';
import {
  type IdModeloWhatsapp,
  linkWhatsapp,
  linkWhatsappValido,
  modeloPadrao,
  modelosOferecidos,
  telefoneWhatsapp,
  textoModelo,
} from './mensagens';

/** Opens a click-to-chat link in the default browser; anything else is refused here. */
export async function abrirWhatsapp(link: string): Promise<void> {
  if (!linkWhatsappValido(link)) throw 'Link do WhatsApp inválido.';
  await plugins.abrirLink(link);
}

export interface PropsDialogoWhatsapp {
  os: OsDetalhe;
  modelo: IdModeloWhatsapp;
  aoFechar: () => void;
}

export function DialogoWhatsapp({os, modelo: pedido, aoFechar}: PropsDialogoWhatsapp) {
  const empresa = usarEmpresa();
  const oferecidos = modelosOferecidos(os);
  const [modelo, setModelo] = useState<IdModeloWhatsapp>(
    oferecidos.some((m) => m.id === pedido) ? pedido : modeloPadrao(os),
  );
  const [numero, setNumero] = useState(os.cliente.whatsapp || os.cliente.telefone || '');
  const [mensagem, setMensagem] = useState('');
  const textos = usarCarga(() => cmd.textos(), [], {falha: 'mostrar'});
  const abrir = usarAcao(() => abrirWhatsapp(linkWhatsapp(numero, mensagem)));

  // The message is filled again when the model or the texts change; the order and the shop as
  // they are then, so an order read again does not wipe what was typed.
  const dados = useRef({os, empresa, oferecidos});
  dados.current = {os, empresa, oferecidos};
  useEffect(() => {
    const t = textos.dados;
    const d = dados.current;
    const def = d.oferecidos.find((m) => m.id === modelo);
    if (t && def) {
      const texto = textoModelo(def.id, d.os, t[def.campo] ?? '');
      setMensagem(preencherMarcadores(texto, d.os, d.empresa));
    }
  }, [modelo, textos.dados]);

  const usavel = telefoneWhatsapp(numero) !== '';
  return (
    <DialogoFormulario
      titulo={`WhatsApp para ${os.cliente.nome}`}
      largo
      acao={abrir}
      nota={
        <span class="nota-rodape">
          Abre o WhatsApp com a mensagem pronta. Você confere e envia por lá.
        </span>
      }
      fechar="Fechar"
      rotulo="Abrir WhatsApp"
      desativado={!usavel || !mensagem.trim()}
      erroCarga={textos.erro}
      aoFechar={aoFechar}
    >
      <Abas
        rotulo="Mensagem"
        opcoes={oferecidos.map((m) => ({id: m.id, rotulo: m.aba}))}
        valor={modelo}
        aoMudar={setModelo}
      />
      <Campo
        rotulo="Número (WhatsApp)"
        classe={usavel ? undefined : 'invalido'}
        dica={usavel ? undefined : 'Número inválido. Use DDD + número, ex.: (48) 9 9999-0000.'}
      >
        <input
          type="tel"
          value={numero}
          aria-invalid={!usavel}
          onInput={(e) => setNumero(e.currentTarget.value)}
        />
      </Campo>
      <Campo rotulo="Mensagem (pode editar antes de enviar)">
        <textarea rows={8} value={mensagem} onInput={(e) => setMensagem(e.currentTarget.value)} />
      </Campo>
      <span class="campo-dica">
        Os textos padrão de cada mensagem são editados em Configurações · Textos e mensagens.
      </span>
    </DialogoFormulario>
  );
}
