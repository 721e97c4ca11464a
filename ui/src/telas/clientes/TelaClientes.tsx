import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaClientes(_: PropsTela) {
  return <TelaProvisoria id="clientes" />;
}
