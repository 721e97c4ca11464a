import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaPdv(_: PropsTela) {
  return <TelaProvisoria id="pdv" />;
}
