// The command wrappers: one property per business command, the only way the page sends one. The
// reads are `cmd`'s; the writes exist only in a table made for one run of an action (`escritas`),
// so a write cannot leave without its key.
import type {Enviar} from '../invocar';
import {cmdBackup, escritasBackup} from './backup';
import {cmdClientes, escritasClientes} from './clientes';
import {cmdCompras, escritasCompras} from './compras';
import {cmdEmpresa, escritasEmpresa} from './empresa';
import {cmdEstoque, escritasEstoque} from './estoque';
import {chavesComandos as chavesGeradas} from './gerado';
import {cmdFinanceiro, escritasFinanceiro} from './financeiro';
import {cmdOs, escritasOs} from './os';
import {cmdRelatorios} from './relatorios';
import {cmdSistema, escritasSistema} from './sistema';
import {cmdVendas, escritasVendas} from './vendas';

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

/** The write wrappers, every one sent through `e`. */
export function escritas(e: Enviar) {
  return {
    ...escritasSistema(e),
    ...escritasBackup(e),
    ...escritasVendas(e),
    ...escritasFinanceiro(e),
    ...escritasOs(e),
    ...escritasClientes(e),
    ...escritasEstoque(e),
    ...escritasCompras(e),
    ...escritasEmpresa(e),
  };
}

export type Escritas = ReturnType<typeof escritas>;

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
export {LEITURAS} from './leituras';
