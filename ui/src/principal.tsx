import {render} from 'preact';

import './estilo.css';
import {Raiz} from './raiz';
import {aplicarTema} from './tema';

aplicarTema();
render(<Raiz />, document.getElementById('root')!);
