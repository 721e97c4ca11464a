import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaStatusGarantia(_: PropsTela) {
  return <TelaProvisoria id="config_os" />;
}
