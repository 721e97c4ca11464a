import type {ComponentChildren} from 'preact';
import {useId, useLayoutEffect, useRef} from 'preact/hooks';

import {devolverFoco, focarAoAbrir, segurarFoco} from './foco';

export interface PropsModal {
  titulo: ComponentChildren;
  aoFechar: () => void;
  rodape?: ComponentChildren;
  largo?: boolean;
  classe?: string;
  children?: ComponentChildren;
}

const FUNDO = 'modal-fundo';

/** A dialog over the page. Escape closes only the topmost one: the last backdrop in the page. */
export function Modal({titulo, aoFechar, rodape, largo, classe, children}: PropsModal) {
  const fundo = useRef<HTMLDivElement>(null);
  const dialogo = useRef<HTMLDivElement>(null);
  const idTitulo = useId();
  const fechar = useRef(aoFechar);
  fechar.current = aoFechar;

  useLayoutEffect(() => {
    const tecla = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      const fundos = document.querySelectorAll(`.${FUNDO}`);
      if (fundos[fundos.length - 1] === fundo.current) fechar.current();
    };
    document.addEventListener('keydown', tecla);
    const antes = document.activeElement;
    const caixa = fundo.current!;
    // The page honours autofocus only for the first field it loads with: a dialog opened later
    // gives the focus to its own, or to its first field.
    const parar = focarAoAbrir(dialogo.current!, fundo.current!);
    const soltar = segurarFoco(dialogo.current!, fundo.current!);
    return () => {
      document.removeEventListener('keydown', tecla);
      parar();
      soltar();
      devolverFoco(caixa, antes);
    };
  }, []);

  const classes = ['modal', largo ? 'largo' : '', classe ?? ''].filter(Boolean).join(' ');
  return (
    <div
      ref={fundo}
      class={FUNDO}
      onMouseDown={(e) => {
        if (e.target === e.currentTarget) aoFechar();
      }}
    >
      <div
        ref={dialogo}
        class={classes}
        role="dialog"
        aria-modal="true"
        aria-labelledby={idTitulo}
        tabIndex={-1}
      >
        <div class="modal-topo">
          <h2 id={idTitulo}>{titulo}</h2>
          <button
            type="button"
            class="modal-fechar"
            title="Fechar"
            aria-label="Fechar"
            onClick={aoFechar}
          >
            ×
          </button>
        </div>
        <div class="modal-corpo">{children}</div>
        {rodape !== undefined && <div class="modal-rodape">{rodape}</div>}
      </div>
    </div>
  );
}
