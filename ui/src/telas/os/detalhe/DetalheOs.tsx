// The working screen of one service order: its state and loads, drawn by VistaDetalheOs.
import type {Id} from '../../../ponte';
import {usarDetalheOs} from './usarDetalheOs';
import {VistaDetalheOs} from './VistaDetalheOs';

export function DetalheOs({id, aoVoltar}: {id: Id; aoVoltar: () => void}) {
  return <VistaDetalheOs e={usarDetalheOs(id)} aoVoltar={aoVoltar} />;
}
