import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaEquipamentos(_: PropsTela) {
  return <TelaProvisoria id="equipamentos" />;
}
