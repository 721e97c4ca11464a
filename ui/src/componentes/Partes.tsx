// A line of parts joined by " · " (a telephone and a document, say): each part stays whole, the
// line breaks only between them, and a separator goes to the next line with its part, so that no
// "·" ends or begins a line alone.
import {Fragment} from 'preact';

export function Partes({partes}: {partes: (string | null | undefined)[]}) {
  return (
    <>
      {partes
        .filter((p): p is string => !!p && p.trim() !== '')
        .map((p, i) => (
          <Fragment key={i}>
            {i > 0 && ' '}
            <span class="sem-quebra">{i > 0 ? `· ${p}` : p}</span>
          </Fragment>
        ))}
    </>
  );
}
