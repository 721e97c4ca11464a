import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaComissoes(_: PropsTela) {
  return <TelaProvisoria id="comissoes" />;
}
