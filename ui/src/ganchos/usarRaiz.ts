// The root's state, its window events and its loads: which start-up step the computer is at, who is
// logged in, whether the server answers, and what a terminal's unanswered writes became. The root
// (raiz.tsx) only draws them.
import {useCallback, useEffect, useMemo, useRef, useState} from 'preact/hooks';

import {
  EVENTO_OUTRO_SERVIDOR,
  EVENTO_SERVIDOR_INDISPONIVEL,
  EVENTO_SESSAO_EXPIRADA,
  type EstadoSistema,
  type PedidoContado,
  type RedeLocal,
  type Sessao,
  cmd,
  mensagemErro,
  mostradas,
  outroServidor,
  rede,
} from '../ponte';
import {type Duvidas, criarDuvidas} from './duvidas';
import {type Retomada, criarRetomada} from './retomada';
import {usarUltimo} from './usarCarga';

export interface EstadoRaiz {
  /** The start-up calls failed: drawn instead of every screen. */
  erro: string;
  /** `rede_local`'s answer; null until it came. */
  local: RedeLocal | null;
  /** `sistema_estado`'s answer; null until it came, and while no mode is chosen. */
  estado: EstadoSistema | null;
  sessao: Sessao | null;
  terminal: boolean;
  /** The server-unavailable overlay is shown. */
  indisponivel: boolean;
  /** Another server answers at the terminal's server address: its text, empty otherwise. */
  outroServidor: string;
  /**
   * The text of the failure that ended the last session: told by the login over the screen, and
   * by the login screen when the user leaves for it.
   */
  motivo: string;
  /** The session ended under the shell: the login is asked for over the screen, which stays. */
  reentrada: boolean;
  /**
   * What the server says became of this terminal's writes left without an answer, told once each
   * (by its key).
   */
  pendentes: PedidoContado[];
  /** Why the terminal could not ask about them; told with them. */
  erroPendentes: string;
  /** Handed down to the screens: what waits for the server or the session to come back. */
  retomada: Retomada;
  /** Handed down to the screens: the request keys they hold. */
  duvidas: Duvidas;
  /** The root load: the mode, then the start-up state. */
  carregar: () => Promise<void>;
  /** The overlay's retry reached the server. */
  voltouServidor: () => void;
  /** Logged in at the login screen. */
  entrou: (s: Sessao) => void;
  /** The first administrator was created: logged in as it. */
  adminCriado: (s: Sessao) => void;
  /** The login screen has told why the last session ended. */
  lerMotivo: () => void;
  /** Logged in again over the screen: what waited on it runs. */
  reentrou: (s: Sessao) => void;
  /** Left the login over the screen for the login screen. */
  deixarSessao: () => void;
  /** Logged out from the shell. */
  saiu: () => void;
  /** The logged-in user's record was changed (renamed): the shell shows it as it is now. */
  mudouSessao: (s: Sessao) => void;
  /** The writes' outcomes were read. */
  fecharPendentes: () => void;
}

export function usarRaiz(): EstadoRaiz {
  const [local, setLocal] = useState<RedeLocal | null>(null);
  const [estado, setEstado] = useState<EstadoSistema | null>(null);
  const [sessao, setSessao] = useState<Sessao | null>(null);
  const [erro, setErro] = useState('');
  const [indisponivel, setIndisponivel] = useState(false);
  const [outro, setOutro] = useState('');
  const [motivo, setMotivo] = useState('');
  const [reentrada, setReentrada] = useState(false);
  // Raised by each login over the screen: what waited on it runs once the new session is drawn.
  const [reentradas, setReentradas] = useState(0);
  const [pendentes, setPendentes] = useState<PedidoContado[]>([]);
  const [erroPendentes, setErroPendentes] = useState('');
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
      if (vale() && outroServidor(e)) setOutro(String(e));
      else if (vale() && !semServidor.current) setErro(mensagemErro(e));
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
    const outroAqui = (e: Event) => {
      setOutro(e instanceof CustomEvent && typeof e.detail === 'string' ? e.detail : '');
    };
    window.addEventListener(EVENTO_SERVIDOR_INDISPONIVEL, foraDoAr);
    window.addEventListener(EVENTO_SESSAO_EXPIRADA, expirou);
    window.addEventListener(EVENTO_OUTRO_SERVIDOR, outroAqui);
    return () => {
      window.removeEventListener(EVENTO_SERVIDOR_INDISPONIVEL, foraDoAr);
      window.removeEventListener(EVENTO_SESSAO_EXPIRADA, expirou);
      window.removeEventListener(EVENTO_OUTRO_SERVIDOR, outroAqui);
    };
  }, [carregar, retomada]);

  // After the new session is drawn (a changed profile may have taken the screen away): the action
  // refused for the session runs again, and the loads that failed meanwhile.
  useEffect(() => {
    if (reentradas > 0) retomada.retomar('sessao');
  }, [reentradas, retomada]);

  /**
   * What a terminal's unanswered writes became, but those a screen still holds (its own repeat
   * tells them): asked with each new session, when the server answers again, and when a screen lets
   * a doubtful key go. One question at a time; one more after it when asked meanwhile. The core
   * answers an empty list while the server cannot be asked; a failure is the terminal's own, and
   * its text stays until the clerk has read it.
   */
  const perguntando = useRef<'nao' | 'sim' | 'de novo'>('nao');
  const conferirPendentes = useCallback(() => {
    // Asked in every mode: the program alone keeps its own writes' answers until shown too.
    if (perguntando.current !== 'nao') {
      perguntando.current = 'de novo';
      return;
    }
    perguntando.current = 'sim';
    // A session that ended is the login's to tell, and the next login asks again.
    let semSessao = false;
    rede
      .pendentes(duvidas.retidas(), (f) => {
        semSessao = f.eventos.includes(EVENTO_SESSAO_EXPIRADA);
      })
      .then(
        (contados) => {
          const lista = Array.isArray(contados)
            ? contados.filter((c) => typeof c?.chave === 'string' && typeof c.texto === 'string')
            : [];
          if (!lista.length) return;
          setPendentes((p) => {
            const ja = new Set(p.map((c) => c.chave));
            const novos = lista.filter((c) => !ja.has(c.chave) && ja.add(c.chave));
            return novos.length ? [...p, ...novos] : p;
          });
        },
        (e: unknown) => {
          if (!semSessao) setErroPendentes(mensagemErro(e));
        },
      )
      .finally(() => {
        const deNovo = perguntando.current === 'de novo';
        perguntando.current = 'nao';
        if (deNovo) conferirPendentes();
      });
  }, [duvidas]);
  useEffect(() => duvidas.assinar(conferirPendentes), [duvidas, conferirPendentes]);
  // Said at once, apart from the question (which may wait on a frozen server); seen by the
  // clerk's inputs in this window, or read while it is visible.
  useEffect(() => {
    const parar = mostradas.ouvir(() => {
      const bases = mostradas.tirar();
      if (bases.length) void rede.mostradas(bases).catch(() => undefined);
    });
    const soltar = mostradas.ligar({alvo: window, documento: document});
    return () => {
      parar();
      soltar();
    };
  }, []);

  const entrou = (s: Sessao) => {
    setSessao(s);
    conferirPendentes();
  };
  const fimReentrada = () => {
    reentrando.current = false;
    setReentrada(false);
  };
  const fecharPendentes = () => {
    setPendentes([]);
    setErroPendentes('');
  };

  return {
    erro,
    local,
    estado,
    sessao,
    terminal,
    indisponivel,
    outroServidor: outro,
    motivo,
    reentrada,
    pendentes,
    erroPendentes,
    retomada,
    duvidas,
    carregar,
    voltouServidor: () => {
      semServidor.current = false;
      setIndisponivel(false);
      retomada.retomar('servidor');
      if (!estado) void carregar();
      if (logado.current) conferirPendentes();
    },
    entrou,
    adminCriado: (s) => {
      setSessao(s);
      void carregar();
    },
    lerMotivo: () => setMotivo(''),
    reentrou: (s) => {
      fimReentrada();
      setMotivo('');
      entrou(s);
      setReentradas((n) => n + 1);
    },
    deixarSessao: () => {
      fimReentrada();
      retomada.abandonar();
      duvidas.largarTodas();
      setSessao(null);
    },
    saiu: () => {
      fecharPendentes();
      duvidas.largarTodas();
      setSessao(null);
    },
    fecharPendentes,
    mudouSessao: (s) => setSessao((atual) => (atual?.id === s.id ? s : atual)),
  };
}
