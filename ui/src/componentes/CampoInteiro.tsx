import {useEffect, useState} from 'preact/hooks';

export interface PropsCampoInteiro {
  valor: number;
  aoMudar: (n: number) => void;
  /** Lower limit of the arrows (0 when not given). */
  min?: number;
  /** No lower limit. */
  negativo?: boolean;
  /** Upper limit: a number typed beyond it, or below `min`, is held at the limit and shown so. */
  max?: number;
  autoFocus?: boolean;
  disabled?: boolean;
  /** The most digits it takes (those of the largest quantity the core accepts, when not given). */
  digitos?: number;
}

/** Digits of the largest quantity the core accepts (1.000.000.000). */
export const DIGITOS_QUANTIDADE = 10;

/**
 * The text typed, held to `digitos` digits: a longer run of digits (a paste, a key held down) is
 * cut to its first ones; any other form of a larger number (an exponent) is refused, and `antes`,
 * what the field held, stays.
 */
export function limitarDigitos(texto: string, antes: string, digitos: number): string {
  const m = /^(-?)(\d+)$/.exec(texto);
  if (m) return m[2].length > digitos ? m[1] + m[2].slice(0, digitos) : texto;
  return Math.abs(inteiroDigitado(texto)) >= 10 ** digitos ? antes : texto;
}

/** The whole number of a typed text: fraction cut off, not a number is 0. */
export function inteiroDigitado(texto: string): number {
  const n = Number(texto);
  return Number.isFinite(n) ? Math.trunc(n) : 0;
}

const mostrar = (v: number) => (Number.isFinite(v) ? String(v) : '');

export function CampoInteiro({
  valor,
  aoMudar,
  min,
  negativo,
  max,
  autoFocus,
  disabled,
  digitos = DIGITOS_QUANTIDADE,
}: PropsCampoInteiro) {
  const [texto, setTexto] = useState(() => mostrar(valor));
  // Follows the screen's value, but keeps what is being typed ("-", "") while it means the same.
  useEffect(() => {
    setTexto((t) => (inteiroDigitado(t) !== valor || !Number.isFinite(valor) ? mostrar(valor) : t));
  }, [valor]);
  return (
    <input
      type="number"
      step={1}
      min={negativo ? undefined : (min ?? 0)}
      max={max}
      class="direita"
      value={texto}
      autoFocus={autoFocus}
      disabled={disabled}
      onFocus={(e) => e.currentTarget.select()}
      onInput={(e) => {
        const digitado = e.currentTarget.value;
        const t = limitarDigitos(digitado, texto, digitos);
        if (t !== digitado) e.currentTarget.value = t;
        const n = inteiroDigitado(t);
        const mantido = max === undefined ? n : Math.min(max, Math.max(min ?? 0, n));
        // A held number is shown at once, also when it is the value already shown (no new state,
        // so no new drawing would put it back into the field).
        if (mantido !== n) e.currentTarget.value = String(mantido);
        setTexto(mantido === n ? t : String(mantido));
        aoMudar(mantido);
      }}
    />
  );
}
