// The commands that only read. Everything else writes, and the page sends a write only from a
// clerk's action, with that action's request key: a name put here by mistake would travel without
// one, so the list holds exactly the core's reads and no more.
import type {ArgumentosComandos} from './gerado';

export const LEITURAS = [
  'backup_info',
  'caixa_dia',
  'catalogo_categorias',
  'catalogo_listar',
  'catalogo_por_codigo',
  'cliente_obter',
  'clientes_listar',
  'compra_obter',
  'compras_listar',
  'empresa_obter',
  'equipamento_ver_senha',
  'equipamentos_listar',
  'estoque_movimentos',
  'estoque_resumo',
  'estoque_sugestao_compra',
  'formas_pagamento_listar',
  'formas_todas',
  'fornecedores_listar',
  'inventario_obter',
  'inventarios_listar',
  'os_config_obter',
  'os_fotos',
  'os_historico',
  'os_listar',
  'os_obter',
  'pagar_listar',
  'painel',
  'ping',
  'receber_listar',
  'rel_comissoes',
  'rel_compras_fornecedor',
  'rel_faturamento',
  'rel_mais_vendidos',
  'rel_os_status',
  'rel_parados',
  'sistema_estado',
  'status_os_listar',
  'textos_obter',
  'textos_padrao',
  'tipos_equipamento_listar',
  'usuarios_ativos',
  'usuarios_listar',
  'venda_obter',
  'vendas_listar',
] as const satisfies readonly (keyof ArgumentosComandos)[];

export type NomeLeitura = (typeof LEITURAS)[number];
export type NomeEscrita = Exclude<keyof ArgumentosComandos, NomeLeitura>;
