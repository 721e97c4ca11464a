// The Rede screen: how this computer takes part in the shop's network. Its state and loads live in
// usarRede, VistaRede draws them; each panel has its own, loaded while it is shown.
import type {RedeLocal} from '../../ponte';
import type {PropsTela} from '../tela';
import {usarRede, usarServidor, usarSozinho, usarTerminal} from './usarRede';
import {VistaRede, VistaServidor, VistaSozinho, VistaTerminal} from './VistaRede';

export function TelaRede(_: PropsTela) {
  const e = usarRede();
  return <VistaRede e={e}>{e.local && <Painel local={e.local} />}</VistaRede>;
}

/** The panel of this computer's mode: a server, a terminal, or (any other mode) on its own. */
function Painel({local}: {local: RedeLocal}) {
  if (local.modo === 'servidor') return <PainelServidor local={local} />;
  if (local.modo === 'terminal') return <PainelTerminal local={local} />;
  return <PainelSozinho />;
}

function PainelServidor({local}: {local: RedeLocal}) {
  return <VistaServidor local={local} e={usarServidor(local)} />;
}

function PainelTerminal({local}: {local: RedeLocal}) {
  return <VistaTerminal local={local} e={usarTerminal()} />;
}

function PainelSozinho() {
  return <VistaSozinho e={usarSozinho()} />;
}
