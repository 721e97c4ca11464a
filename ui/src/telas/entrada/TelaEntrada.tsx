import type {ComponentChildren} from 'preact';
import {useState} from 'preact/hooks';

import logo from '../../assets/logo.png';
import {CaixaOk} from '../../componentes';
import {PRODUTO} from '../../ponte/registros';
import {tomarAvisoRestauracao} from '../backup/restauracao';
import './entrada.css';

export interface PropsTelaEntrada {
  titulo: ComponentChildren;
  subtitulo?: ComponentChildren;
  /** Step of the first run, of three. */
  passo?: number;
  larga?: boolean;
  aoEnviar?: () => void;
  children?: ComponentChildren;
}

/** The frame of every screen before the main shell: a card on the entry gradient. */
export function TelaEntrada({
  titulo,
  subtitulo,
  passo,
  larga,
  aoEnviar,
  children,
}: PropsTelaEntrada) {
  // The first entry screen after a restore's reload (the login, or a first-run step the backup
  // lacks) says whose data is now in the program.
  const [restauracao] = useState(tomarAvisoRestauracao);
  return (
    <div class="entrada">
      <form
        class={larga ? 'entrada-cartao larga' : 'entrada-cartao'}
        onSubmit={(e) => {
          e.preventDefault();
          aoEnviar?.();
        }}
      >
        <img class="entrada-logo" src={logo} alt={PRODUTO} width={120} />
        {passo !== undefined && <div class="entrada-passo">Primeiro uso · passo {passo} de 3</div>}
        <h1>{titulo}</h1>
        {subtitulo !== undefined && <p class="entrada-subtitulo">{subtitulo}</p>}
        <CaixaOk msg={restauracao} />
        {children}
      </form>
    </div>
  );
}
