import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaInicio(_: PropsTela) {
  return <TelaProvisoria id="inicio" />;
}
