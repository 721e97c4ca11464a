import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaOs(_: PropsTela) {
  return <TelaProvisoria id="os" />;
}
