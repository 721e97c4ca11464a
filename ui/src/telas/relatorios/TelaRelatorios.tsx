import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaRelatorios(_: PropsTela) {
  return <TelaProvisoria id="relatorios" />;
}
