import type {StatusCompra} from '../../ponte';
import {ROTULO_STATUS} from './pedido';

export function EtiquetaCompra({status}: {status: StatusCompra}) {
  return <span class={`etiqueta st-${status}`}>{ROTULO_STATUS[status] ?? status}</span>;
}
