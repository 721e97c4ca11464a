import {useEffect, useState} from 'preact/hooks';

import {espera} from '../../ponte';
import './principal.css';

/** True while a call of the page has been waiting `ESPERA_MS` or more. */
export function usarEsperando(): boolean {
  const [esperando, setEsperando] = useState(espera.esperando());
  useEffect(() => {
    setEsperando(espera.esperando());
    return espera.assinar(setEsperando);
  }, []);
  return esperando;
}

/**
 * A terminal's slow call: the notice at the top of the window until the answer or the failure,
 * above the dialogs (the button pressed may be in one) and below the server-unavailable overlay.
 */
export function AvisoAguardando() {
  if (!usarEsperando()) return null;
  return (
    // Not a "status" role: the screens' own green boxes are, and this one stands beside them.
    <div class="aguardando" aria-live="polite">
      <span class="aguardando-roda" aria-hidden="true" />
      Aguardando o servidor…
    </div>
  );
}
