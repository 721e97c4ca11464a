import type {Cmd} from './definicao';
import type {ArgumentosComandos} from './gerado';
import type {RespostasBackup} from './backup';
import type {RespostasClientes} from './clientes';
import type {RespostasCompras} from './compras';
import type {RespostasEmpresa} from './empresa';
import type {RespostasEstoque} from './estoque';
import type {RespostasFinanceiro} from './financeiro';
import type {RespostasOs} from './os';
import type {RespostasRelatorios} from './relatorios';
import type {RespostasSistema} from './sistema';
import type {RespostasVendas} from './vendas';

/** Every business command's answer, by area. */
export interface Respostas
  extends RespostasSistema,
    RespostasEstoque,
    RespostasCompras,
    RespostasVendas,
    RespostasClientes,
    RespostasOs,
    RespostasFinanceiro,
    RespostasRelatorios,
    RespostasEmpresa,
    RespostasBackup {}

/** The table's commands that have no answer here, and the answers of no command of the table. */
type SemResposta = Exclude<keyof ArgumentosComandos, keyof Respostas>;
type SemComando = Exclude<keyof Respostas, keyof ArgumentosComandos>;
/** Compiles only while the answers name exactly the commands of the core's table. */
export const respostasCompletas: [SemResposta, SemComando] extends [never, never] ? true : never =
  true;

/** Every business command: its argument object (the core's, from gerado.ts) and its answer. */
export type Comandos = {
  [N in keyof ArgumentosComandos]: Cmd<ArgumentosComandos[N], Respostas[N]>;
};
