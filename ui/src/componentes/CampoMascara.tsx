import type {InputHTMLAttributes} from 'preact';

export interface PropsCampoMascara
  extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onInput'> {
  /** Shapes what is typed (digits into their punctuation). */
  mascara: (texto: string) => string;
  valor: string;
  aoMudar: (v: string) => void;
}

/** A text field whose value is shaped by its mask as it is typed. */
export function CampoMascara({mascara, valor, aoMudar, ...resto}: PropsCampoMascara) {
  return (
    <input
      {...resto}
      value={valor}
      onInput={(ev) => {
        const v = mascara(ev.currentTarget.value);
        ev.currentTarget.value = v;
        aoMudar(v);
      }}
    />
  );
}
