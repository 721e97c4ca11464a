import {useCallback, useEffect, useMemo, useRef, useState} from 'preact/hooks';

import {CaixaErro} from './componentes';
import {criarDuvidas} from './ganchos/duvidas';
import {criarRetomada} from './ganchos/retomada';
import {usarUltimo} from './ganchos/usarCarga';
import {ContextoDuvidas} from './ganchos/usarDuvidas';
import {ContextoRetomada} from './ganchos/usarRetomada';
import {
  EVENTO_SERVIDOR_INDISPONIVEL,
  EVENTO_SESSAO_EXPIRADA,
  type EstadoSistema,
  type RedeLocal,
  type Sessao,
  cmd,
  mensagemErro,
  rede,
} from './ponte';
import {AguardandoServidor} from './telas/entrada/AguardandoServidor';
import {EntrarDeNovo} from './telas/entrada/EntrarDeNovo';
import {EscolhaModo} from './telas/entrada/EscolhaModo';
import {PassoAdministrador} from './telas/entrada/PassoAdministrador';
import {PassoEmpresa} from './telas/entrada/PassoEmpresa';
import {TelaLogin} from './telas/entrada/TelaLogin';
import {AvisoAguardando} from './telas/principal/AvisoAguardando';
import {AvisoServidorIndisponivel} from './telas/principal/AvisoServidorIndisponivel';
import {DialogoPendencias} from './telas/principal/DialogoPendencias';
import {TelaPrincipal} from './telas/principal/TelaPrincipal';
import './telas/entrada/entrada.css';

/** Which screen the program shows: mode choice, first-run steps, login, or the main shell. */
export function Raiz() {
  const [local, setLocal] = useState<RedeLocal | null>(null);
  const [estado, setEstado] = useState<EstadoSistema | null>(null);
  const [sessao, setSessao] = useState<Sessao | null>(null);
  const [erro, setErro] = useState('');
  const [indisponivel, setIndisponivel] = useState(false);
  // The text of the failure that ended the last session: told by the login over the screen, and
  // by the login screen when the user leaves for it.
  const [motivo, setMotivo] = useState('');
  // The session ended under the shell: the login is asked for over the screen, which stays.
  const [reentrada, setReentrada] = useState(false);
  // Raised by each login over the screen: what waited on it runs once the new session is drawn.
  const [reentradas, setReentradas] = useState(0);
  // What the server says became of this terminal's writes left without an answer, told once.
  const [pendencias, setPendencias] = useState<string[]>([]);
  const logado = useRef(false);
  logado.current = sessao !== null;
  const reentrando = useRef(false);
  // Set by the server-unavailable event, cleared only when the overlay's own retry succeeds; while
  // set, a failed start-up call is the overlay's to tell.
  const semServidor = useRef(false);
  const ultimo = usarUltimo();
  const retomada = useMemo(criarRetomada, []);
  const duvidas = useMemo(criarDuvidas, []);
  const terminal = local?.modo === 'terminal';
  const ehTerminal = useRef(false);
  ehTerminal.current = terminal;

  const carregar = useCallback(async () => {
    const vale = ultimo.novo();
    setErro('');
    try {
      const l = await rede.local();
      if (!vale()) return;
      setLocal(l);
      if (!l.modo) {
        setEstado(null);
        return;
      }
      const e = await cmd.estado();
      if (!vale()) return;
      setEstado(e);
      setIndisponivel(false);
    } catch (e) {
      if (vale() && !semServidor.current) setErro(mensagemErro(e));
    }
  }, [ultimo]);

  useEffect(() => {
    void carregar();
    // Both interruptions are noted at once, inside the event: the failing call's own screen
    // learns of it before the failure reaches it.
    const foraDoAr = () => {
      semServidor.current = true;
      retomada.interromper('servidor');
      setIndisponivel(true);
    };
    const expirou = (e: Event) => {
      // A late answer of a session already left says nothing more.
      if (!logado.current) return;
      const texto = e instanceof CustomEvent && typeof e.detail === 'string' ? e.detail : '';
      setMotivo(texto);
      if (reentrando.current) return;
      reentrando.current = true;
      retomada.interromper('sessao');
      setReentrada(true);
    };
    window.addEventListener(EVENTO_SERVIDOR_INDISPONIVEL, foraDoAr);
    window.addEventListener(EVENTO_SESSAO_EXPIRADA, expirou);
    return () => {
      window.removeEventListener(EVENTO_SERVIDOR_INDISPONIVEL, foraDoAr);
      window.removeEventListener(EVENTO_SESSAO_EXPIRADA, expirou);
    };
  }, [carregar, retomada]);

  // After the new session is drawn (a changed profile may have taken the screen away): the action
  // refused for the session runs again, and the loads that failed meanwhile.
  useEffect(() => {
    if (reentradas > 0) retomada.retomar('sessao');
  }, [reentradas, retomada]);

  const voltouServidor = () => {
    semServidor.current = false;
    setIndisponivel(false);
    retomada.retomar('servidor');
    if (!estado) void carregar();
    if (logado.current) contarPendencias();
  };

  /**
   * What a terminal's unanswered writes became, but those a screen still holds (its own repeat
   * tells them): asked with each new session, when the server answers again, and when a screen lets
   * a doubtful key go. One question at a time; one more after it when asked meanwhile.
   */
  const perguntando = useRef<'nao' | 'sim' | 'de novo'>('nao');
  const contarPendencias = useCallback(() => {
    if (!ehTerminal.current) return;
    if (perguntando.current !== 'nao') {
      perguntando.current = 'de novo';
      return;
    }
    perguntando.current = 'sim';
    rede
      .pendencias(duvidas.retidas())
      .then(
        (textos) => {
          const lista = Array.isArray(textos) ? textos.filter((t) => typeof t === 'string') : [];
          if (lista.length) setPendencias((p) => [...p, ...lista]);
        },
        // A core that keeps no such record, or a server gone again: nothing to tell yet.
        () => undefined,
      )
      .finally(() => {
        const deNovo = perguntando.current === 'de novo';
        perguntando.current = 'nao';
        if (deNovo) contarPendencias();
      });
  }, [duvidas]);
  useEffect(() => duvidas.assinar(contarPendencias), [duvidas, contarPendencias]);
  const entrou = (s: Sessao) => {
    setSessao(s);
    contarPendencias();
  };
  const fimReentrada = () => {
    reentrando.current = false;
    setReentrada(false);
  };
  const reentrou = (s: Sessao) => {
    fimReentrada();
    setMotivo('');
    entrou(s);
    setReentradas((n) => n + 1);
  };
  const deixarSessao = () => {
    fimReentrada();
    retomada.abandonar();
    duvidas.largarTodas();
    setSessao(null);
  };

  const conteudo = (() => {
    if (erro) {
      return (
        <div class="entrada">
          <div class="entrada-cartao">
            <CaixaErro msg={`Não foi possível abrir o programa: ${erro}`} />
          </div>
        </div>
      );
    }
    if (!local) return null;
    if (!local.modo) return <EscolhaModo aoConcluir={carregar} />;

    const aviso = (cheia: boolean) =>
      indisponivel && (
        <AvisoServidorIndisponivel
          servidor={local.servidor}
          cheia={cheia}
          aoVoltar={voltouServidor}
        />
      );
    if (!estado) return aviso(true) || null;

    let tela;
    if (terminal && (!estado.empresa_ok || !estado.admin_ok)) {
      tela = <AguardandoServidor aoTentar={carregar} />;
    } else if (!estado.empresa_ok) {
      tela = <PassoEmpresa aoConcluir={carregar} />;
    } else if (!estado.admin_ok) {
      tela = (
        <PassoAdministrador
          aoConcluir={(s) => {
            setSessao(s);
            void carregar();
          }}
        />
      );
    } else if (!sessao) {
      tela = (
        <TelaLogin
          aoEntrar={entrou}
          servidor={terminal ? local.servidor : null}
          motivo={motivo}
          aoLerMotivo={() => setMotivo('')}
        />
      );
    } else {
      tela = (
        <TelaPrincipal
          sessao={sessao}
          terminal={terminal}
          aoSair={() => {
            setPendencias([]);
            duvidas.largarTodas();
            setSessao(null);
          }}
        />
      );
    }
    return (
      <>
        {tela}
        {sessao && reentrada && (
          <EntrarDeNovo sessao={sessao} motivo={motivo} aoEntrar={reentrou} aoSair={deixarSessao} />
        )}
        {sessao && !reentrada && pendencias.length > 0 && (
          <DialogoPendencias textos={pendencias} aoFechar={() => setPendencias([])} />
        )}
        {terminal && !indisponivel && <AvisoAguardando />}
        {aviso(false)}
      </>
    );
  })();

  return (
    <ContextoRetomada.Provider value={retomada}>
      <ContextoDuvidas.Provider value={duvidas}>{conteudo}</ContextoDuvidas.Provider>
    </ContextoRetomada.Provider>
  );
}
