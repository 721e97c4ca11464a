import type {ComponentChildren} from 'preact';
import {useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro} from '../../componentes';
import {usarMontado} from '../../ganchos/usarMontado';
import {mensagemErro, rede} from '../../ponte';
import {recomecar} from '../recomecar';

export const NOVA_TENTATIVA_MS = 5_000;

/** " (1 tentativa)", " (2 tentativas)": what follows the retry line once one failed. */
export function contagemTentativas(n: number): string {
  if (n <= 0) return '';
  return n === 1 ? ' (1 tentativa)' : ` (${n} tentativas)`;
}

export interface PropsAviso {
  servidor: string | null;
  /** The whole window (no screen behind yet), else a backdrop over everything. */
  cheia: boolean;
  /** The server answered. */
  aoVoltar: () => void;
}

/** A terminal that cannot reach its server: asks again every 5 seconds until it answers. */
export function AvisoServidorIndisponivel({servidor, cheia, aoVoltar}: PropsAviso) {
  const [tentativas, setTentativas] = useState(0);
  // 'botao': the button that disconnects is offered; 'pergunta': the clerk is asked first.
  const [trocar, setTrocar] = useState<'nao' | 'botao' | 'pergunta'>('nao');
  const voltarRef = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (trocar === 'pergunta') voltarRef.current?.focus();
  }, [trocar]);
  const [erro, setErro] = useState('');
  const montado = usarMontado();
  const voltar = useRef(aoVoltar);
  voltar.current = aoVoltar;

  useEffect(() => {
    let fim = false;
    const timer = setInterval(() => {
      rede.infoServidor().then(
        () => {
          if (fim) return;
          fim = true;
          clearInterval(timer);
          voltar.current();
        },
        () => {
          if (!fim && montado.current) setTentativas((n) => n + 1);
        },
      );
    }, NOVA_TENTATIVA_MS);
    return () => {
      fim = true;
      clearInterval(timer);
    };
  }, [montado]);

  const desligar = async () => {
    setErro('');
    try {
      await rede.desconectar();
    } catch (e) {
      setErro(mensagemErro(e));
      return;
    }
    await recomecar();
  };

  const conteudo = (
    <div
      class="indisponivel"
      role="alertdialog"
      aria-modal="true"
      aria-labelledby="indisponivel-titulo"
    >
      <div class="roda" aria-hidden="true" />
      <h2 id="indisponivel-titulo">Servidor indisponível</h2>
      <p>
        Não foi possível falar com o servidor{' '}
        {servidor ? <b class="mono">{servidor}</b> : 'da loja'}. Confira se o computador servidor
        está ligado, com o Zantu OS aberto, e se este computador está na mesma rede.
      </p>
      <p class="pequeno suave" data-testid="tentativas">
        Tentando de novo a cada 5 segundos{contagemTentativas(tentativas)}...
      </p>
      <CaixaErro msg={erro} />
      {trocar === 'pergunta' ? (
        // Asked where the button stood, the safe choice first and focused: a second click meant
        // for the button leaves the terminal as it was.
        <div class="indisponivel-pergunta" role="group" aria-labelledby="indisponivel-pergunta">
          <p id="indisponivel-pergunta">
            Desligar este terminal do servidor? Ele deixa de usar o servidor{' '}
            {servidor ? <b class="mono">{servidor}</b> : 'da loja'} e volta para a tela de escolha
            do servidor. Nenhum dado da loja é apagado: eles continuam no servidor.
          </p>
          <div class="acoes">
            <button
              key="voltar"
              type="button"
              class="btn"
              ref={voltarRef}
              onClick={() => setTrocar('nao')}
            >
              Voltar
            </button>
            <button key="confirmar" type="button" class="btn perigo-cheio" onClick={desligar}>
              Desligar do servidor
            </button>
          </div>
        </div>
      ) : trocar === 'botao' ? (
        <button
          key="desligar"
          type="button"
          class="btn perigo-cheio"
          onClick={() => setTrocar('pergunta')}
        >
          Desligar este terminal do servidor e escolher outro
        </button>
      ) : (
        <button key="trocar" type="button" class="btn link" onClick={() => setTrocar('botao')}>
          Trocar de servidor
        </button>
      )}
    </div>
  );

  return <MolduraAviso cheia={cheia}>{conteudo}</MolduraAviso>;
}

/** Where a warning about the server stands: the whole window, or a backdrop over everything. */
export function MolduraAviso({cheia, children}: {cheia: boolean; children: ComponentChildren}) {
  if (cheia) {
    return (
      <div class="entrada">
        <div class="entrada-cartao">{children}</div>
      </div>
    );
  }
  return (
    <div class="modal-fundo bloqueio">
      <div class="modal bloqueio-cartao">{children}</div>
    </div>
  );
}
