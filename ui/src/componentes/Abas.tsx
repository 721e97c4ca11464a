// A row of tabs choosing one of a few values. A bar too narrow for its tabs scrolls them inside
// itself, the tab chosen scrolled into the bar's view; one of many tabs (`quebrar`) takes a second
// row instead, so that no tab hides.
import {useEffect, useRef} from 'preact/hooks';

export interface PropsAbas<T extends string> {
  opcoes: readonly {id: T; rotulo: string}[];
  valor: T;
  aoMudar: (id: T) => void;
  rotulo: string;
  /** Takes more rows where one does not hold every tab. */
  quebrar?: boolean;
}

export function Abas<T extends string>({opcoes, valor, aoMudar, rotulo, quebrar}: PropsAbas<T>) {
  const barra = useRef<HTMLDivElement>(null);
  const primeira = useRef(true);
  useEffect(() => {
    if (primeira.current) {
      primeira.current = false;
      return;
    }
    const b = barra.current;
    const aba = b?.querySelector<HTMLElement>('[aria-selected="true"]');
    if (!b || !aba) return;
    // Only the bar scrolls: the page around it stays where it is.
    if (aba.offsetLeft < b.scrollLeft) b.scrollLeft = aba.offsetLeft;
    else if (aba.offsetLeft + aba.offsetWidth > b.scrollLeft + b.clientWidth) {
      b.scrollLeft = aba.offsetLeft + aba.offsetWidth - b.clientWidth;
    }
  }, [valor]);
  return (
    <div ref={barra} class={quebrar ? 'abas quebrar' : 'abas'} role="tablist" aria-label={rotulo}>
      {opcoes.map((o) => (
        <button
          key={o.id}
          type="button"
          role="tab"
          class={o.id === valor ? 'aba ativa' : 'aba'}
          aria-selected={o.id === valor}
          onClick={() => aoMudar(o.id)}
        >
          {o.rotulo}
        </button>
      ))}
    </div>
  );
}
