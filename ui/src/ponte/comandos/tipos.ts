import type {ComandosBackup} from './backup';
import type {ComandosClientes} from './clientes';
import type {ComandosCompras} from './compras';
import type {ComandosEmpresa} from './empresa';
import type {ComandosEstoque} from './estoque';
import type {ComandosFinanceiro} from './financeiro';
import type {ComandosOs} from './os';
import type {ComandosRelatorios} from './relatorios';
import type {ComandosSistema} from './sistema';
import type {ComandosVendas} from './vendas';

/** Every business command: its argument object and its answer. */
export interface Comandos
  extends ComandosSistema,
    ComandosEstoque,
    ComandosCompras,
    ComandosVendas,
    ComandosClientes,
    ComandosOs,
    ComandosFinanceiro,
    ComandosRelatorios,
    ComandosEmpresa,
    ComandosBackup {}
