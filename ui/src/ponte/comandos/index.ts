// The command wrappers: one property per business command, the only way the page sends one.
import {chavesBackup, cmdBackup} from './backup';
import {chavesClientes, cmdClientes} from './clientes';
import {chavesCompras, cmdCompras} from './compras';
import {chavesEmpresa, cmdEmpresa} from './empresa';
import {chavesEstoque, cmdEstoque} from './estoque';
import {chavesFinanceiro, cmdFinanceiro} from './financeiro';
import {chavesOs, cmdOs} from './os';
import {chavesRelatorios, cmdRelatorios} from './relatorios';
import {chavesSistema, cmdSistema} from './sistema';
import {chavesVendas, cmdVendas} from './vendas';

export const cmd = {
  ...cmdSistema,
  ...cmdBackup,
  ...cmdVendas,
  ...cmdFinanceiro,
  ...cmdRelatorios,
  ...cmdOs,
  ...cmdClientes,
  ...cmdEstoque,
  ...cmdCompras,
  ...cmdEmpresa,
};

/** Command name to argument keys, in the wrappers' parameter order. */
export const chavesComandos: Readonly<Record<string, readonly string[]>> = {
  ...chavesSistema,
  ...chavesBackup,
  ...chavesVendas,
  ...chavesFinanceiro,
  ...chavesRelatorios,
  ...chavesOs,
  ...chavesClientes,
  ...chavesEstoque,
  ...chavesCompras,
  ...chavesEmpresa,
};

export type * from './backup';
export type * from './clientes';
export type * from './compras';
export type * from './empresa';
export type * from './estoque';
export type * from './financeiro';
export type * from './os';
export type * from './relatorios';
export type * from './sistema';
export type * from './vendas';
export type {Centavos, Data, DataHora, Id} from './definicao';
export {CAMPOS_EMPRESA} from './empresa';
