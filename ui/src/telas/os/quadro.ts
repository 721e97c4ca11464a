// What the service-order board shows: its columns, its rows and the time under it.
import {dataIso} from '../../formatos';
import type {FiltroOs, Id, OsResumo, StatusOs} from '../../ponte';

/** The core answers at most this many rows per list. */
export const LIMITE_LISTA = 1000;
/** Delivered orders stay on the board this many days. */
export const DIAS_ENTREGUES = 7;

export interface FiltroPagina {
  busca: string;
  status_id: Id | null;
  tecnico_id: Id | null;
  inicio: string | null;
  fim: string | null;
  abertas: boolean;
}

export const FILTRO_INICIAL: FiltroPagina = {
  busca: '',
  status_id: null,
  tecnico_id: null,
  inicio: null,
  fim: null,
  abertas: true,
};

/** The columns: the statuses that do not close an order, and the delivered one, in list order. */
export function colunasQuadro(status: readonly StatusOs[]): StatusOs[] {
  return status.filter((s) => !s.finaliza || s.papel === 'entregue');
}

/**
 * The board's two lists: every open order, and the latest orders of any status (for those
 * delivered lately). Only the search and the technician narrow them.
 */
export function filtrosQuadro(f: Pick<FiltroPagina, 'busca' | 'tecnico_id'>): [FiltroOs, FiltroOs] {
  const base = {busca: f.busca, tecnico_id: f.tecnico_id, status_id: null, inicio: null, fim: null};
  return [
    {...base, abertas: true},
    {...base, abertas: false},
  ];
}

/** The local date seven days before `agora`: delivered on or after it still shows. */
export function corteEntregues(agora: Date): string {
  const d = new Date(agora.getFullYear(), agora.getMonth(), agora.getDate() - DIAS_ENTREGUES);
  return dataIso(d);
}

/**
 * The board's rows: the open orders merged with those delivered on or after `corte`, each once,
 * newest number first, at most the list's limit. The open list is asked on its own so that old
 * open orders are not pushed out of the limit by many closed ones.
 */
export function linhasQuadro(
  abertas: readonly OsResumo[],
  recentes: readonly OsResumo[],
  corte: string,
): OsResumo[] {
  const porId = new Map<Id, OsResumo>();
  const entra = (os: OsResumo) =>
    !os.finalizada || (os.data_entrega !== null && os.data_entrega.slice(0, 10) >= corte);
  for (const os of [...abertas, ...recentes])
    if (entra(os) && !porId.has(os.id)) porId.set(os.id, os);
  return [...porId.values()].sort((a, b) => b.numero - a.numero).slice(0, LIMITE_LISTA);
}

/** Hours and minutes of the local clock, two digits each. */
export function horaMinuto(agora: Date): string {
  const dois = (n: number) => String(n).padStart(2, '0');
  return `${dois(agora.getHours())}:${dois(agora.getMinutes())}`;
}
