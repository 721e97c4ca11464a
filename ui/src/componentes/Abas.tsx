// A row of tabs choosing one of a few values.

export interface PropsAbas<T extends string> {
  opcoes: readonly {id: T; rotulo: string}[];
  valor: T;
  aoMudar: (id: T) => void;
  rotulo: string;
}

export function Abas<T extends string>({opcoes, valor, aoMudar, rotulo}: PropsAbas<T>) {
  return (
    <div class="abas" role="tablist" aria-label={rotulo}>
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
