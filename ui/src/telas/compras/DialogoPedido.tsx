// A purchase order: prepared, saved, sent, received in deliveries or cancelled. Its state and
// loads live in usarPedido, VistaPedido draws them.
import type {Id} from '../../ponte';
import {usarPedido} from './usarPedido';
import {VistaPedido} from './VistaPedido';

export function DialogoPedido({id, aoFechar}: {id: Id | null; aoFechar: () => void}) {
  return <VistaPedido e={usarPedido(id)} aoFechar={aoFechar} />;
}
