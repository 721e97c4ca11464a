// Opening a service order at the counter: client, device, intake.
import type {Id} from '../../ponte';

/** The delivered order a warranty order continues. */
export interface OrigemGarantia {
  cliente_id: Id;
  equipamento_id: Id;
  os_origem_id: Id;
  numero: number;
}

export function DialogoNovaOs(_p: {
  garantia?: OrigemGarantia;
  aoFechar: () => void;
  aoCriar: (id: Id) => void;
}) {
  return null;
}
