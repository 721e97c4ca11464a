// The status settings' rules that need no screen: the rule texts, a new status, a move.
import type {StatusOs} from '../../ponte';

/** The rule the program applies to each default status, as the screen names it. */
export const regrasPapel: Record<string, string> = {
  aberta: 'início do fluxo',
  diagnostico: '',
  aguardando_aprovacao: 'imprime orçamento',
  execucao: 'aprova o orçamento e baixa peças',
  aguardando_peca: 'aprova o orçamento',
  pronta: 'aprova o orçamento',
  devolucao: 'recusado: libera peças reservadas',
  entregue: 'exige pagamento e conta a garantia',
  cancelada: 'libera peças reservadas',
};

export const regraPapel = (papel: string) => regrasPapel[papel] || '—';

/** A status of the shop's own, placed where the ready status sits in the flow. */
export function novoStatus(lista: readonly StatusOs[]): StatusOs {
  return {
    id: null,
    nome: 'Novo status',
    cor: '#0891b2',
    ordem: lista.find((s) => s.papel === 'pronta')?.ordem ?? 6,
    papel: null,
    finaliza: false,
    qtd_os: 0,
  };
}

/**
 * The two saves that move the status at `i` one place up (-1) or down (+1), as loaded: it takes the
 * neighbour's `ordem` (its own plus the delta when both share one), the neighbour takes its former
 * one. Null when there is no neighbour on that side.
 */
export function passosMover(
  lista: readonly StatusOs[],
  i: number,
  delta: -1 | 1,
): [StatusOs, StatusOs] | null {
  const atual = lista[i];
  const vizinho = lista[i + delta];
  if (!atual || !vizinho) return null;
  const ordem = vizinho.ordem === atual.ordem ? atual.ordem + delta : vizinho.ordem;
  return [
    {...atual, ordem},
    {...vizinho, ordem: atual.ordem},
  ];
}
