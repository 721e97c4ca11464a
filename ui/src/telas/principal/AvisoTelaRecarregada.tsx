import {useEffect, useState} from 'preact/hooks';

import './principal.css';

/** How long the line stands: long enough to be read at a glance, then it leaves by itself. */
const TEMPO_MS = 10_000;

/**
 * Whether the program loaded this page again because the one before died (it marks the address),
 * read once: the mark leaves the address, so that a load of the page's own is not told as one.
 */
function lerMarca(): boolean {
  const url = new URL(window.location.href);
  if (!url.searchParams.has('recarregada')) return false;
  url.searchParams.delete('recarregada');
  window.history.replaceState(window.history.state, '', url.pathname + url.search + url.hash);
  return true;
}

const recarregada = lerMarca();

/** The one line saying that the screen was loaded again; a click or the time takes it away. */
export function AvisoTelaRecarregada() {
  const [visivel, setVisivel] = useState(recarregada);
  useEffect(() => {
    if (!visivel) return;
    const t = window.setTimeout(() => setVisivel(false), TEMPO_MS);
    return () => window.clearTimeout(t);
  }, [visivel]);
  if (!visivel) return null;
  return (
    <div class="aguardando tela-recarregada" role="status" onClick={() => setVisivel(false)}>
      A tela foi recarregada porque tinha parado.
    </div>
  );
}
