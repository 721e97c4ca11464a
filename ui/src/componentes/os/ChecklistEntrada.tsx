// The intake check-list: answered line by line, or shown read-only.
import type {ItemChecklist} from '../../ponte';

export function ChecklistEntrada(_p: {
  itens: ItemChecklist[];
  aoMudar?: (itens: ItemChecklist[]) => void;
}) {
  return null;
}
