import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaEmpresa(_: PropsTela) {
  return <TelaProvisoria id="empresa" />;
}
