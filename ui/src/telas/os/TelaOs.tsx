import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';
import {DetalheOs} from './detalhe/DetalheOs';

export function TelaOs(_: PropsTela) {
  const {osAberta, abrirOs} = usarPrincipal();
  if (osAberta !== null) return <DetalheOs id={osAberta} aoVoltar={() => abrirOs(null)} />;
  return <TelaProvisoria id="os" />;
}
