// Catalogue, stock and inventories.
import {type Enviar, executar} from '../invocar';
import type {CamposContagem, CamposItemIn, EntradaFiltroCatalogo} from './gerado';
import {type Centavos, type DataHora, type Id} from './definicao';

export type TipoItem = 'produto' | 'servico';

export interface ItemCatalogo {
  id: Id;
  tipo: TipoItem;
  nome: string;
  codigo_barras: string;
  categoria: string;
  unidade: string;
  preco: Centavos;
  custo_medio: Centavos;
  estoque_minimo: number;
  controla_estoque: boolean;
  comissionavel: boolean;
  ativo: boolean;
  fisico: number;
  reservado: number;
  disponivel: number;
}

/** A catalogue item to save: `id` null for a new one, with its opening stock. */
export interface ItemCatalogoIn extends CamposItemIn {
  tipo: TipoItem;
}

export interface FiltroCatalogo extends EntradaFiltroCatalogo {
  busca?: string;
  tipo?: TipoItem | '';
  categoria?: string;
  inativos?: boolean;
  abaixo_minimo?: boolean;
}

export type TipoMovimento = 'entrada' | 'saida' | 'reserva' | 'liberacao' | 'ajuste' | 'devolucao';

export interface MovimentoEstoque {
  id: Id;
  catalogo_id: Id;
  item_nome: string;
  tipo: TipoMovimento;
  /** Signed. */
  qtd: number;
  custo_unit: Centavos;
  origem: string;
  origem_id: Id | null;
  motivo: string;
  usuario_nome: string | null;
  criado_em: DataHora;
}

export interface Contagem extends CamposContagem {
  /** Null: not counted. */
  contado: number | null;
}

export interface EstoqueResumo {
  valor_estoque: Centavos;
  itens_controlados: number;
  abaixo_minimo: number;
  permite_negativo: boolean;
}

export interface SugestaoCompra {
  catalogo_id: Id;
  nome: string;
  unidade: string;
  disponivel: number;
  estoque_minimo: number;
  /** Still to arrive from open purchase orders. */
  em_pedido: number;
  sugerido: number;
  custo_medio: Centavos;
}

export interface InventarioLinha {
  id: Id;
  status: 'aberto' | 'fechado';
  observacao: string;
  criado_em: DataHora;
  fechado_em: DataHora | null;
  usuario_nome: string | null;
  /** The list leaves the lines out (`inventario_obter` has them). */
  itens: [];
}

export interface ItemInventario {
  catalogo_id: Id;
  nome: string;
  codigo_barras: string;
  unidade: string;
  /** Physical balance when the count was opened. */
  saldo_sistema: number;
  /** Physical balance now. */
  saldo_atual: number;
  contado: number | null;
}

export interface Inventario extends Omit<InventarioLinha, 'itens'> {
  itens: ItemInventario[];
}

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasEstoque {
  catalogo_listar: ItemCatalogo[];
  catalogo_por_codigo: ItemCatalogo | null;
  catalogo_categorias: string[];
  catalogo_salvar: Id;
  catalogo_excluir: null;
  estoque_resumo: EstoqueResumo;
  estoque_movimentos: MovimentoEstoque[];
  estoque_ajustar: null;
  estoque_permitir_negativo: null;
  estoque_sugestao_compra: SugestaoCompra[];
  inventarios_listar: InventarioLinha[];
  inventario_obter: Inventario;
  inventario_abrir: Id;
  inventario_contar: null;
  inventario_fechar: number;
  inventario_cancelar: null;
}

export const cmdEstoque = {
  catalogo: (f: FiltroCatalogo = {}) => executar('catalogo_listar', {f}),
  catalogoPorCodigo: (codigo: string) => executar('catalogo_por_codigo', {codigo}),
  categorias: () => executar('catalogo_categorias'),
  estoqueResumo: () => executar('estoque_resumo'),
  movimentos: (catalogoId: Id | null) => executar('estoque_movimentos', {catalogoId}),
  sugestaoCompra: () => executar('estoque_sugestao_compra'),
  inventarios: () => executar('inventarios_listar'),
  inventario: (id: Id) => executar('inventario_obter', {id}),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasEstoque = (enviar: Enviar) => ({
  catalogoSalvar: (x: ItemCatalogoIn) => enviar('catalogo_salvar', {x}),
  catalogoExcluir: (id: Id) => enviar('catalogo_excluir', {id}),
  estoqueAjustar: (catalogoId: Id, qtd: number, motivo: string) =>
    enviar('estoque_ajustar', {catalogoId, qtd, motivo}),
  estoquePermitirNegativo: (sim: boolean) => enviar('estoque_permitir_negativo', {sim}),
  inventarioAbrir: (observacao: string) => enviar('inventario_abrir', {observacao}),
  inventarioContar: (id: Id, contagens: Contagem[]) => enviar('inventario_contar', {id, contagens}),
  inventarioFechar: (id: Id) => enviar('inventario_fechar', {id}),
  inventarioCancelar: (id: Id) => enviar('inventario_cancelar', {id}),
});
