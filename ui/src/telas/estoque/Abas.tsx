export interface Aba<T extends string> {
  id: T;
  nome: string;
}

/** A row of tab buttons; the chosen one is pressed. */
export function Abas<T extends string>({
  abas,
  valor,
  aoMudar,
  rotulo,
}: {
  abas: readonly Aba<T>[];
  valor: T;
  aoMudar: (id: T) => void;
  rotulo?: string;
}) {
  return (
    <div class="est-abas" role="group" aria-label={rotulo}>
      {abas.map((a) => (
        <button
          key={a.id}
          type="button"
          class={a.id === valor ? 'est-aba ativa' : 'est-aba'}
          aria-pressed={a.id === valor}
          onClick={() => aoMudar(a.id)}
        >
          {a.nome}
        </button>
      ))}
    </div>
  );
}
