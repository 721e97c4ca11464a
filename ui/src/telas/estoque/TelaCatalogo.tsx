import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaCatalogo(_: PropsTela) {
  return <TelaProvisoria id="catalogo" />;
}
