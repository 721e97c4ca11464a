import {render} from 'preact';

import './estilo.css';
import {Raiz} from './raiz';
import {aplicarTema} from './tema';

aplicarTema();
// The webview's own menu only where text is edited.
document.addEventListener('contextmenu', (e) => {
  const alvo = e.target as Element | null;
  if (!alvo?.closest?.('input, textarea')) e.preventDefault();
});
render(<Raiz />, document.getElementById('root')!);
