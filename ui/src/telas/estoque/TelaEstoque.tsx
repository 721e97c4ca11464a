import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaEstoque(_: PropsTela) {
  return <TelaProvisoria id="estoque" />;
}
