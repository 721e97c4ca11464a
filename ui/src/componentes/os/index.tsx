// Pieces every screen that shows service orders shares.
import type {OsResumo, Prioridade} from '../../ponte';

export function EtiquetaStatus(p: {nome: string; cor: string}) {
  return <span class="etiqueta-status">{p.nome}</span>;
}

export function EtiquetaPrioridade(p: {prioridade: Prioridade}) {
  return <span class={`prio-${p.prioridade}`}>{p.prioridade}</span>;
}

export function TabelaOs(_p: {lista: OsResumo[] | null; compacta?: boolean}) {
  return null;
}
