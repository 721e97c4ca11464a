import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaTextos(_: PropsTela) {
  return <TelaProvisoria id="textos" />;
}
