import {numeroBr} from '../formatos/dinheiro';
import {soDigitos} from '../formatos/documentos';

export interface PropsCampoDinheiro {
  /** Centavos. */
  valor: number;
  aoMudar: (centavos: number) => void;
  autoFocus?: boolean;
  disabled?: boolean;
}

const DIGITOS_MAXIMOS = 12;

/** The centavos a typed text stands for: its first twelve digits, as on a cash register. */
export function centavosDigitados(texto: string): number {
  const d = soDigitos(texto).slice(0, DIGITOS_MAXIMOS);
  return d ? Number(d) : 0;
}

export function CampoDinheiro({valor, aoMudar, autoFocus, disabled}: PropsCampoDinheiro) {
  return (
    <input
      type="text"
      inputMode="numeric"
      class="direita"
      value={numeroBr(valor)}
      autoFocus={autoFocus}
      disabled={disabled}
      onFocus={(e) => e.currentTarget.select()}
      onInput={(e) => {
        const novo = centavosDigitados(e.currentTarget.value);
        // The field always shows the value, also when the change leaves it equal.
        e.currentTarget.value = numeroBr(novo);
        aoMudar(novo);
      }}
    />
  );
}
