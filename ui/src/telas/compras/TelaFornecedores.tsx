import type {PropsTela} from '../principal/navegacao';
import {TelaProvisoria} from '../principal/TelaProvisoria';

export function TelaFornecedores(_: PropsTela) {
  return <TelaProvisoria id="fornecedores" />;
}
