import {useCallback, useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro} from './componentes';
import {usarUltimo} from './ganchos/usarCarga';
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
import {EscolhaModo} from './telas/entrada/EscolhaModo';
import {PassoAdministrador} from './telas/entrada/PassoAdministrador';
import {PassoEmpresa} from './telas/entrada/PassoEmpresa';
import {TelaLogin} from './telas/entrada/TelaLogin';
import {AvisoAguardando} from './telas/principal/AvisoAguardando';
import {AvisoServidorIndisponivel} from './telas/principal/AvisoServidorIndisponivel';
import {TelaPrincipal} from './telas/principal/TelaPrincipal';
import './telas/entrada/entrada.css';

/** Which screen the program shows: mode choice, first-run steps, login, or the main shell. */
export function Raiz() {
  const [local, setLocal] = useState<RedeLocal | null>(null);
  const [estado, setEstado] = useState<EstadoSistema | null>(null);
  const [sessao, setSessao] = useState<Sessao | null>(null);
  const [erro, setErro] = useState('');
  const [indisponivel, setIndisponivel] = useState(false);
  // The text of the failure that ended the last session, for the login screen to tell once.
  const [motivo, setMotivo] = useState('');
  const logado = useRef(false);
  logado.current = sessao !== null;
  // Set by the server-unavailable event, cleared only when the overlay's own retry succeeds; while
  // set, a failed start-up call is the overlay's to tell.
  const semServidor = useRef(false);
  const ultimo = usarUltimo();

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
    const foraDoAr = () => {
      semServidor.current = true;
      setIndisponivel(true);
    };
    const expirou = (e: Event) => {
      // A late answer of a session already left says nothing more.
      if (!logado.current) return;
      const texto = e instanceof CustomEvent && typeof e.detail === 'string' ? e.detail : '';
      setMotivo(texto);
      setSessao(null);
    };
    window.addEventListener(EVENTO_SERVIDOR_INDISPONIVEL, foraDoAr);
    window.addEventListener(EVENTO_SESSAO_EXPIRADA, expirou);
    return () => {
      window.removeEventListener(EVENTO_SERVIDOR_INDISPONIVEL, foraDoAr);
      window.removeEventListener(EVENTO_SESSAO_EXPIRADA, expirou);
    };
  }, [carregar]);

  const voltouServidor = () => {
    semServidor.current = false;
    setIndisponivel(false);
    if (!estado) void carregar();
  };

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

  const terminal = local.modo === 'terminal';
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
        aoEntrar={setSessao}
        servidor={terminal ? local.servidor : null}
        motivo={motivo}
        aoLerMotivo={() => setMotivo('')}
      />
    );
  } else {
    tela = <TelaPrincipal sessao={sessao} terminal={terminal} aoSair={() => setSessao(null)} />;
  }
  return (
    <>
      {tela}
      {terminal && !indisponivel && <AvisoAguardando />}
      {aviso(false)}
    </>
  );
}
