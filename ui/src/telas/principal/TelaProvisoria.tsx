import {ENTRADAS, type IdTela} from './navegacao';

/** Stands in for a screen that is not in this build yet. */
export function TelaProvisoria({id}: {id: IdTela}) {
  const nome = ENTRADAS.find((e) => e.id === id)?.nome ?? id;
  return (
    <div>
      <div class="topo">
        <h1>{nome}</h1>
      </div>
      <div class="painel vazio">Esta tela ainda não está disponível nesta versão.</div>
    </div>
  );
}
