// Screen id to screen.
import type {ComponentType} from 'preact';

import {TelaBackup} from '../backup/TelaBackup';
import {TelaClientes} from '../clientes/TelaClientes';
import {TelaEquipamentos} from '../clientes/TelaEquipamentos';
import {TelaCompras} from '../compras/TelaCompras';
import {TelaFornecedores} from '../compras/TelaFornecedores';
import {TelaStatusGarantia} from '../config/TelaStatusGarantia';
import {TelaTextos} from '../config/TelaTextos';
import {TelaEmpresa} from '../empresa/TelaEmpresa';
import {TelaCatalogo} from '../estoque/TelaCatalogo';
import {TelaEstoque} from '../estoque/TelaEstoque';
import {TelaFinanceiro} from '../financeiro/TelaFinanceiro';
import {TelaInicio} from '../inicio/TelaInicio';
import {TelaOs} from '../os/TelaOs';
import {TelaPdv} from '../pdv/TelaPdv';
import {TelaRede} from '../rede/TelaRede';
import {TelaComissoes} from '../relatorios/TelaComissoes';
import {TelaRelatorios} from '../relatorios/TelaRelatorios';
import {TelaSobre} from '../sobre/TelaSobre';
import {TelaUsuarios} from '../usuarios/TelaUsuarios';
import type {IdTela, PropsTela} from '../tela';

export const PAGINAS: Record<IdTela, ComponentType<PropsTela>> = {
  inicio: TelaInicio,
  os: TelaOs,
  pdv: TelaPdv,
  clientes: TelaClientes,
  equipamentos: TelaEquipamentos,
  catalogo: TelaCatalogo,
  estoque: TelaEstoque,
  compras: TelaCompras,
  fornecedores: TelaFornecedores,
  financeiro: TelaFinanceiro,
  comissoes: TelaComissoes,
  relatorios: TelaRelatorios,
  empresa: TelaEmpresa,
  config_os: TelaStatusGarantia,
  textos: TelaTextos,
  backup: TelaBackup,
  rede: TelaRede,
  usuarios: TelaUsuarios,
  sobre: TelaSobre,
};
