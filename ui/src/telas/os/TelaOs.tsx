import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import type {PropsTela} from '../tela';
import {DetalheOs} from './detalhe/DetalheOs';
import {PaginaOs} from './PaginaOs';

/** The open order's detail when there is one, else the page of all orders. */
export function TelaOs(_: PropsTela) {
  const {osAberta, abrirOs} = usarPrincipal();
  if (osAberta !== null) return <DetalheOs id={osAberta} aoVoltar={() => abrirOs(null)} />;
  return <PaginaOs />;
}
