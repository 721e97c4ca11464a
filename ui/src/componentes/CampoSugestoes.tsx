// A free text field that suggests the texts already in use (categories, say) in the page's own
// list: typing or Down opens it, the arrows and Enter or a click choose, Escape closes it (the
// dialog around stays open), and leaving the field closes it, so that a click elsewhere or Tab
// goes where it was aimed.
import {useId, useState} from 'preact/hooks';

import {ListaSugestoes, atributosCombo, usarDestaque} from './ListaSugestoes';

export interface PropsCampoSugestoes {
  rotulo: string;
  valor: string;
  aoMudar: (texto: string) => void;
  sugestoes: readonly string[];
  /** The name of the list for assistive technology ("Categorias", say). */
  rotuloLista: string;
  placeholder?: string;
  maxLength?: number;
}

const MAXIMO = 8;

const comparavel = (t: string) =>
  t
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .trim();

/** The suggestions that hold the typed text (letter case and accents aside), the text itself aside. */
export function sugestoesPara(sugestoes: readonly string[], texto: string): string[] {
  const t = comparavel(texto);
  return sugestoes
    .filter((s) => {
      const c = comparavel(s);
      return c.includes(t) && c !== t;
    })
    .slice(0, MAXIMO);
}

/**
 * A labelled field like `Campo`'s; the list stands outside the label, so that the field's name is
 * the label's text alone.
 */
export function CampoSugestoes({
  rotulo,
  valor,
  aoMudar,
  sugestoes,
  rotuloLista,
  placeholder,
  maxLength,
}: PropsCampoSugestoes) {
  const id = useId();
  const [aberta, setAberta] = useState(false);
  const itens = aberta ? sugestoesPara(sugestoes, valor) : [];
  const destaque = usarDestaque(itens.length, `${aberta}\u0000${valor}`);
  const mostrada = itens.length > 0;
  const escolher = (s: string) => {
    aoMudar(s);
    setAberta(false);
  };

  return (
    <div class="campo campo-sugestoes">
      <label>
        <span class="campo-rotulo">{rotulo}</span>
        <input
          {...atributosCombo(id, mostrada, destaque.indice)}
          maxLength={maxLength}
          placeholder={placeholder}
          value={valor}
          onInput={(e) => {
            aoMudar(e.currentTarget.value);
            setAberta(true);
          }}
          onBlur={() => setAberta(false)}
          onKeyDown={(e) => {
            if (!aberta && e.key === 'ArrowDown') {
              e.preventDefault();
              return setAberta(true);
            }
            if (!mostrada) return;
            if (destaque.tecla(e)) return;
            if (e.key === 'Escape') {
              // Only the list closes, not the dialog the field is in.
              e.preventDefault();
              e.stopPropagation();
              setAberta(false);
            } else if (e.key === 'Enter' && destaque.indice !== null) {
              e.preventDefault();
              escolher(itens[destaque.indice]);
            }
          }}
        />
      </label>
      {mostrada && (
        <ListaSugestoes
          id={id}
          rotulo={rotuloLista}
          itens={itens}
          destaque={destaque.indice}
          chave={(s) => s}
          aoEscolher={escolher}
        >
          {(s) => s}
        </ListaSugestoes>
      )}
    </div>
  );
}
