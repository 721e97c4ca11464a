import type {ComponentChildren} from 'preact';

import {Abas} from '../../componentes';
import type {FiltroPeriodo} from '../../ponte';

const SITUACOES: {id: FiltroPeriodo['situacao']; rotulo: string}[] = [
  {id: 'abertas', rotulo: 'Em aberto'},
  {id: 'pagas', rotulo: 'Pagas'},
  {id: 'todas', rotulo: 'Todas'},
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
      <Abas
        rotulo="Situação"
        opcoes={SITUACOES}
        valor={filtro.situacao}
        aoMudar={(situacao) => mudar({situacao})}
      />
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
