// The working screen of one service order.
import type {Id} from '../../../ponte';

export function DetalheOs(_p: {id: Id; aoVoltar: () => void}) {
  return null;
}
