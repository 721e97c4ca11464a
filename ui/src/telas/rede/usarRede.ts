// The state, loads and actions of the Rede screen and of its three panels; VistaRede draws them.
import {useEffect, useState} from 'preact/hooks';

import {usarAcoes} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {
  type Escritas,
  type InfoServidor,
  type RedeLocal,
  type TerminalLinha,
  plugins,
  rede,
} from '../../ponte';
import {recomecar} from '../recomecar';

/** How often the server's terminal list is asked again. */
export const REFRESCO_TERMINAIS_MS = 15_000;

export const TEXTO_AUTOSTART_LIGADO =
  'O Zantu OS vai abrir sozinho (minimizado) quando a sessão iniciar.';
export const TEXTO_AUTOSTART_DESLIGADO = 'Não abre mais com a sessão.';
export const TEXTO_COMPUTADOR_ESQUECIDO =
  'Computador esquecido. Ele volta a ser conhecido quando alguém entrar nele de novo.';
export const TEXTO_FIREWALL = 'Firewall liberado para a rede local.';
export const TEXTO_PORTA =
  'Porta salva. Feche o programa (ícone › Sair) e abra de novo, e libere o Firewall outra vez.';

/** The screen: how this computer takes part in the network; a failure leaves only its text. */
export interface EstadoRede {
  /** Undefined until `rede_local` answered (or when it failed). */
  local: RedeLocal | undefined;
  erro: string;
}

export function usarRede(): EstadoRede {
  const carga = usarCarga(() => rede.local(), [], {falha: 'mostrar'});
  return {local: carga.dados, erro: carga.erro};
}

/** The server's panel: its terminals, the start with the session, the firewall and the port. */
export interface EstadoServidor {
  /** Null until the first answer; a failed refresh keeps the rows shown. */
  terminais: TerminalLinha[] | null;
  /** Null while the desktop has not answered whether the program starts with the session. */
  autostart: boolean | null;
  porta: number;
  /** The port differs from the one the panel was opened with. */
  portaMudou: boolean;
  /** True while an action runs: its controls wait for it. */
  ocupado: boolean;
  erro: string;
  ok: string;
  setPorta: (porta: number) => void;
  mudarAutostart: (ligar: boolean) => void;
  liberarFirewall: () => void;
  salvarPorta: () => void;
  /** Forgets a known computer, then asks for the list again. */
  esquecerComputador: (id: number) => void;
}

export function usarServidor(local: RedeLocal): EstadoServidor {
  // A failed refresh writes its text into the panel's box (below); the rows stay.
  const terminais = usarCarga(() => rede.terminais(), [], {falha: 'mostrar'});
  // The desktop not answering counts as not starting with the session.
  const autostart = usarCarga(() => plugins.iniciarComSistemaAtivo().then((v) => v === true), [], {
    falha: 'vazia',
    vazio: false,
  });
  const [porta, setPorta] = useState(local.porta);
  const [ok, setOk] = useState('');
  // The tick as clicked, shown until the desktop's state has been read again after the change.
  const [pedido, setPedido] = useState<boolean | null>(null);
  // The panel's settings are direct commands (no request key), one runner for all of them.
  const acao = usarAcoes((_c, passo: () => Promise<unknown>, texto: string) => {
    setOk('');
    return passo().then(() => setOk(texto));
  });
  const {recarregar} = terminais;

  useEffect(() => {
    const timer = setInterval(recarregar, REFRESCO_TERMINAIS_MS);
    return () => clearInterval(timer);
  }, [recarregar]);
  // One box for the panel: each failed refresh replaces its text, each action clears it first.
  const {setErro} = acao;
  useEffect(() => {
    if (terminais.erro) setErro(terminais.erro);
  }, [terminais.erro, setErro]);
  useEffect(() => {
    if (!autostart.carregando) setPedido(null);
  }, [autostart.carregando]);

  return {
    terminais: terminais.dados ?? null,
    autostart: pedido ?? autostart.dados ?? null,
    porta,
    portaMudou: porta !== local.porta,
    ocupado: acao.rodando,
    erro: acao.erro,
    ok,
    setPorta,
    mudarAutostart: (ligar) =>
      void acao.rodar(
        'autostart',
        () => {
          setPedido(ligar);
          // The state is asked again whether the change went through or not.
          return (
            ligar ? plugins.iniciarComSistemaLigar() : plugins.iniciarComSistemaDesligar()
          ).finally(autostart.recarregar);
        },
        ligar ? TEXTO_AUTOSTART_LIGADO : TEXTO_AUTOSTART_DESLIGADO,
      ),
    liberarFirewall: () => void acao.rodar('firewall', () => rede.firewall(), TEXTO_FIREWALL),
    salvarPorta: () => void acao.rodar('porta', () => rede.definirPorta(porta), TEXTO_PORTA),
    esquecerComputador: (id) =>
      void acao.rodar(
        'computador',
        () => rede.esquecerComputador(id).finally(recarregar),
        TEXTO_COMPUTADOR_ESQUECIDO,
      ),
  };
}

/** A confirmation that changes the computer's mode: open or not, and what confirming does. */
export interface EstadoMudancaModo {
  confirmando: boolean;
  setConfirmando: (aberta: boolean) => void;
  /** The confirmation's action: a failure stays in the confirmation, a success reloads the page. */
  confirmar: (c: Escritas) => Promise<void>;
}

function usarMudancaModo(mudar: (c: Escritas) => Promise<unknown>): EstadoMudancaModo {
  const [confirmando, setConfirmando] = useState(false);
  return {
    confirmando,
    setConfirmando,
    confirmar: async (c) => {
      await mudar(c);
      await recomecar(c);
    },
  };
}

/** A terminal's panel: its server's identity, and leaving that server. */
export interface EstadoTerminal extends EstadoMudancaModo {
  /** Null until the server answered. */
  info: InfoServidor | null;
  erro: string;
}

export function usarTerminal(): EstadoTerminal {
  const info = usarCarga(() => rede.infoServidor(), [], {falha: 'mostrar'});
  const sair = usarMudancaModo(async (c) => {
    // A server that is down cannot log out: the terminal leaves it all the same.
    await c.sair().catch(() => undefined);
    await rede.desconectar();
  });
  return {info: info.dados ?? null, erro: info.erro, ...sair};
}

/** A stand-alone computer's panel: becoming the shop's server. */
export function usarSozinho(): EstadoMudancaModo {
  return usarMudancaModo((c) => c.definirModo('servidor'));
}
