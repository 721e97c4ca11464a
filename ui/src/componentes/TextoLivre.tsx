// A free text (a note, a line of the history) that wraps at its spaces but never inside the money,
// dates, documents and telephones it holds.
import {pedacosTexto} from '../formatos';

export function TextoLivre({texto}: {texto: string}) {
  return (
    <>
      {pedacosTexto(texto).map((p, n) =>
        n % 2 ? (
          <span key={n} class="sem-quebra">
            {p}
          </span>
        ) : (
          p
        ),
      )}
    </>
  );
}
