import type {ComponentChildren} from 'preact';

import type {FiltroPeriodo} from '../../ponte';

const SITUACOES: {id: FiltroPeriodo['situacao']; nome: string}[] = [
  {id: 'abertas', nome: 'Em aberto'},
  {id: 'pagas', nome: 'Pagas'},
  {id: 'todas', nome: 'Todas'},
];

export interface PropsFiltroContas {
  filtro: FiltroPeriodo;
  aoMudar: (f: FiltroPeriodo) => void;
  /** Drawn at the right of the bar. */
  children?: ComponentChildren;
}

/** The filter bar of the receivables and payables lists. */
export function FiltroContas({filtro, aoMudar, children}: PropsFiltroContas) {
  const mudar = (parte: Partial<FiltroPeriodo>) => aoMudar({...filtro, ...parte});
  const abertas = filtro.situacao === 'abertas';
  return (
    <div class="linha filtro-contas">
      <div class="abas-tela" role="group" aria-label="Situação">
        {SITUACOES.map((s) => (
          <button
            key={s.id}
            type="button"
            class={filtro.situacao === s.id ? 'aba-tela ativa' : 'aba-tela'}
            aria-pressed={filtro.situacao === s.id}
            onClick={() => mudar({situacao: s.id})}
          >
            {s.nome}
          </button>
        ))}
      </div>
      {!abertas && (
        <>
          <input
            type="date"
            aria-label="De"
            value={filtro.inicio}
            onChange={(e) => mudar({inicio: e.currentTarget.value})}
          />
          <span class="suave">até</span>
        </>
      )}
      <input
        type="date"
        title={abertas ? 'Vencendo até' : 'Até'}
        aria-label={abertas ? 'Vencendo até' : 'Até'}
        value={filtro.fim}
        onChange={(e) => mudar({fim: e.currentTarget.value})}
      />
      {abertas && <span class="pequeno suave">vencendo até esta data (vazio = todas)</span>}
      <div class="espaco" />
      {children}
    </div>
  );
}
