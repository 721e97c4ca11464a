import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaCompras(_: PropsTela) {
  return <TelaProvisoria id="compras" />;
}
