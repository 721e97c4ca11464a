import {useEffect, useRef, useState} from 'preact/hooks';

export interface PropsCampoBusca {
  valor: string;
  aoMudar: (texto: string) => void;
  /**
   * Enter, with the text as it stands. When it answers (or resolves to) false, Enter took nothing:
   * the text is selected, so that the next scan or typing replaces it.
   */
  aoEnter?: (texto: string) => unknown;
  placeholder?: string;
  autoFocus?: boolean;
  /** The most characters of the search the core takes. */
  maximo: number;
  /** The field over a list of results: its combobox attributes (atributosCombo). */
  combo?: Record<string, unknown>;
}

export const ESPERA_BUSCA_MS = 300;

/** A search box that reports 300 ms after the last keystroke, and at once on Enter. */
export function CampoBusca({
  valor,
  aoMudar,
  aoEnter,
  placeholder,
  autoFocus,
  combo,
  maximo,
}: PropsCampoBusca) {
  const [texto, setTexto] = useState(valor);
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const ultimo = useRef({valor, aoMudar});
  ultimo.current = {valor, aoMudar};

  useEffect(() => setTexto(valor), [valor]);
  useEffect(() => () => clearTimeout(timer.current), []);

  return (
    <input
      {...combo}
      type="search"
      class="campo-busca"
      placeholder={placeholder ?? 'Buscar...'}
      value={texto}
      maxLength={maximo}
      autoFocus={autoFocus}
      onInput={(e) => {
        const t = e.currentTarget.value;
        setTexto(t);
        clearTimeout(timer.current);
        timer.current = setTimeout(() => {
          if (t !== ultimo.current.valor) ultimo.current.aoMudar(t);
        }, ESPERA_BUSCA_MS);
      }}
      onKeyDown={(e) => {
        if (e.key !== 'Enter') return;
        e.preventDefault();
        clearTimeout(timer.current);
        const campo = e.currentTarget;
        const t = campo.value;
        aoMudar(t);
        void Promise.resolve(aoEnter?.(t)).then((tomou) => {
          if (tomou === false && document.activeElement === campo && campo.value === t) {
            campo.select();
          }
        });
      }}
    />
  );
}
