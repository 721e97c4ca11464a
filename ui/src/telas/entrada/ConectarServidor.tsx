import {useCallback, useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro, Campo} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarMontado} from '../../ganchos/usarMontado';
import {type ServidorEncontrado, mensagemErro, outroServidor, rede} from '../../ponte';
import {TelaEntrada} from './TelaEntrada';

export interface PropsConectarServidor {
  aoConectar: () => void;
  aoVoltar: () => void;
}

/** A terminal's first step: the servers that answered the search, or an address typed by hand. */
export function ConectarServidor({aoConectar, aoVoltar}: PropsConectarServidor) {
  const [servidores, setServidores] = useState<ServidorEncontrado[]>([]);
  const [procurando, setProcurando] = useState(false);
  const [endereco, setEndereco] = useState('');
  const [erroBusca, setErroBusca] = useState('');
  const montado = usarMontado();
  const busca = useRef(0);

  // Another server where this terminal's was: the clerk may choose it (`novo`).
  const [outro, setOutro] = useState('');
  // A failure is shown by its sentence: the error text never carries the machine prefix.
  const conexao = usarAcao(async (_c, alvo: string, novo: boolean) => {
    setErroBusca('');
    setOutro('');
    try {
      await rede.conectar(alvo, novo);
    } catch (e) {
      if (outroServidor(e)) setOutro(alvo);
      throw e;
    }
    aoConectar();
  });

  const procurar = useCallback(async () => {
    const minha = ++busca.current;
    setServidores([]);
    setErroBusca('');
    setProcurando(true);
    try {
      const lista = await rede.descobrir();
      if (montado.current && minha === busca.current) setServidores(lista);
    } catch (e) {
      if (montado.current && minha === busca.current) setErroBusca(mensagemErro(e));
    } finally {
      if (montado.current && minha === busca.current) setProcurando(false);
    }
  }, [montado]);

  // Searches once, on opening.
  useEffect(() => {
    void procurar();
  }, [procurar]);

  const conectando = conexao.rodando;
  return (
    <TelaEntrada
      larga
      titulo="Conectar ao servidor"
      subtitulo="Este computador vai usar os dados do servidor da loja. O servidor precisa estar ligado e com o Zantu OS aberto."
      aoEnviar={() => {
        if (endereco.trim()) void conexao.rodar(endereco, false);
      }}
    >
      <CaixaErro msg={conexao.erro || erroBusca} />
      {outro && !conectando && (
        <button type="button" class="btn" onClick={() => void conexao.rodar(outro, true)}>
          Conectar a este servidor mesmo assim
        </button>
      )}
      <div class="linha conectar-topo">
        <b>Servidores encontrados na rede</b>
        <span class="espaco" />
        <button type="button" class="btn mini" disabled={procurando} onClick={procurar}>
          Procurar de novo
        </button>
      </div>
      {procurando ? (
        <p class="pequeno suave">Procurando...</p>
      ) : servidores.length === 0 ? (
        <p class="pequeno suave">
          Nenhum servidor respondeu. Confira se ele está ligado e se o Firewall do servidor foi
          liberado (em Configurações › Rede, no servidor). Ou digite o endereço abaixo.
        </p>
      ) : (
        <div class="servidores">
          {servidores.map((s) => (
            <button
              key={s.endereco}
              type="button"
              class="servidor-achado"
              disabled={conectando}
              onClick={() => void conexao.rodar(s.endereco, false)}
            >
              <b>{s.empresa || 'Servidor Zantu OS'}</b>
              <span class="pequeno mono suave">
                {s.endereco} · versão {s.versao}
              </span>
            </button>
          ))}
        </div>
      )}
      <div class="entrada-campos">
        <Campo
          rotulo="Ou digite o endereço do servidor"
          dica="Aparece no servidor em Configurações › Rede. Ex.: 192.168.0.10 ou 192.168.0.10:7420"
        >
          <input
            class="mono"
            placeholder="192.168.0.10"
            spellcheck={false}
            value={endereco}
            onInput={(e) => setEndereco(e.currentTarget.value)}
          />
        </Campo>
      </div>
      <button
        type="submit"
        class="btn primario cheio entrada-enviar"
        disabled={conectando || !endereco.trim()}
      >
        {conectando ? 'Conectando...' : 'Conectar'}
      </button>
      <div class="entrada-links">
        <button type="button" class="btn link" onClick={aoVoltar}>
          Voltar
        </button>
      </div>
    </TelaEntrada>
  );
}
