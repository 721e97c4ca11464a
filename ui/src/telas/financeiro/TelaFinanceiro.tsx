import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaFinanceiro(_: PropsTela) {
  return <TelaProvisoria id="financeiro" />;
}
