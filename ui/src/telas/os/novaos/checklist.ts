// The intake check-list a new service order starts with: the one of its device's type.
import type {Id, ItemChecklist, TipoEquipamento} from '../../../ponte';

/** The check-list of the chosen device's type, unanswered; none without a type or device. */
export function checklistDoAparelho(
  equipamentoId: Id,
  aparelhos: readonly {id: Id; tipo_id: Id | null}[],
  tipos: readonly TipoEquipamento[],
): ItemChecklist[] {
  const aparelho = aparelhos.find((a) => a.id === equipamentoId);
  const tipo = aparelho && tipos.find((t) => t.id === aparelho.tipo_id);
  return tipo ? tipo.checklist_padrao.map((item) => ({item, resp: ''})) : [];
}

/**
 * The new list with the answers already given to the same items of the same device, so that a
 * list arriving late does not wipe what was typed. Items that repeat keep their answers in order.
 */
export function manterRespostas(
  novo: readonly ItemChecklist[],
  anterior: readonly ItemChecklist[],
): ItemChecklist[] {
  const respostas = new Map<string, string[]>();
  for (const a of anterior) {
    if (!a.resp) continue;
    respostas.set(a.item, [...(respostas.get(a.item) ?? []), a.resp]);
  }
  return novo.map((n) => {
    const fila = respostas.get(n.item);
    return fila?.length ? {...n, resp: fila.shift()!} : n;
  });
}
