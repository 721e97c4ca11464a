// The command wrappers: one property per business command, the only way the page sends one.
import {cmdBackup} from './backup';
import {cmdClientes} from './clientes';
import {cmdCompras} from './compras';
import {cmdEmpresa} from './empresa';
import {cmdEstoque} from './estoque';
import {chavesComandos as chavesGeradas} from './gerado';
import {cmdFinanceiro} from './financeiro';
import {cmdOs} from './os';
import {cmdRelatorios} from './relatorios';
import {cmdSistema} from './sistema';
import {cmdVendas} from './vendas';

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

/** Command name to argument keys, in the order the core reads them (the core's own table). */
export const chavesComandos: Readonly<Record<string, readonly string[]>> = chavesGeradas;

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
