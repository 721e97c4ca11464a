// Catalogue, stock and inventories.
import {executar} from '../invocar';
import {type Centavos, type Cmd, type Id, type Registro, type SemArgs, declarar} from './definicao';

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
export type ItemCatalogoIn = Omit<ItemCatalogo, 'id' | 'fisico' | 'reservado' | 'disponivel'> & {
  id: Id | null;
  estoque_inicial: number;
};

export interface FiltroCatalogo {
  busca?: string;
  tipo?: TipoItem | '';
  categoria?: string;
  inativos?: boolean;
  abaixo_minimo?: boolean;
}

export type MovimentoEstoque = Registro;

export interface Contagem {
  catalogo_id: Id;
  /** Null: not counted. */
  contado: number | null;
}

export type EstoqueResumo = Registro;
export type SugestaoCompra = Registro;
export type InventarioLinha = Registro;
export type Inventario = Registro;

export interface ComandosEstoque {
  catalogo_listar: Cmd<{f: FiltroCatalogo}, ItemCatalogo[]>;
  catalogo_por_codigo: Cmd<{codigo: string}, ItemCatalogo | null>;
  catalogo_categorias: Cmd<SemArgs, string[]>;
  catalogo_salvar: Cmd<{x: ItemCatalogoIn}, Id>;
  catalogo_excluir: Cmd<{id: Id}, null>;
  estoque_resumo: Cmd<SemArgs, EstoqueResumo>;
  estoque_movimentos: Cmd<{catalogoId: Id | null}, MovimentoEstoque[]>;
  estoque_ajustar: Cmd<{catalogoId: Id; qtd: number; motivo: string}, null>;
  estoque_permitir_negativo: Cmd<{sim: boolean}, null>;
  estoque_sugestao_compra: Cmd<SemArgs, SugestaoCompra[]>;
  inventarios_listar: Cmd<SemArgs, InventarioLinha[]>;
  inventario_obter: Cmd<{id: Id}, Inventario>;
  inventario_abrir: Cmd<{observacao: string}, Id>;
  inventario_contar: Cmd<{id: Id; contagens: Contagem[]}, null>;
  inventario_fechar: Cmd<{id: Id}, number>;
  inventario_cancelar: Cmd<{id: Id}, null>;
}

export const chavesEstoque = declarar<ComandosEstoque>()({
  catalogo_listar: ['f'],
  catalogo_por_codigo: ['codigo'],
  catalogo_categorias: [],
  catalogo_salvar: ['x'],
  catalogo_excluir: ['id'],
  estoque_resumo: [],
  estoque_movimentos: ['catalogoId'],
  estoque_ajustar: ['catalogoId', 'qtd', 'motivo'],
  estoque_permitir_negativo: ['sim'],
  estoque_sugestao_compra: [],
  inventarios_listar: [],
  inventario_obter: ['id'],
  inventario_abrir: ['observacao'],
  inventario_contar: ['id', 'contagens'],
  inventario_fechar: ['id'],
  inventario_cancelar: ['id'],
});

export const cmdEstoque = {
  catalogo: (f: FiltroCatalogo = {}) => executar('catalogo_listar', {f}),
  catalogoPorCodigo: (codigo: string) => executar('catalogo_por_codigo', {codigo}),
  categorias: () => executar('catalogo_categorias'),
  catalogoSalvar: (x: ItemCatalogoIn) => executar('catalogo_salvar', {x}),
  catalogoExcluir: (id: Id) => executar('catalogo_excluir', {id}),
  estoqueResumo: () => executar('estoque_resumo'),
  movimentos: (catalogoId: Id | null) => executar('estoque_movimentos', {catalogoId}),
  estoqueAjustar: (catalogoId: Id, qtd: number, motivo: string) =>
    executar('estoque_ajustar', {catalogoId, qtd, motivo}),
  estoquePermitirNegativo: (sim: boolean) => executar('estoque_permitir_negativo', {sim}),
  sugestaoCompra: () => executar('estoque_sugestao_compra'),
  inventarios: () => executar('inventarios_listar'),
  inventario: (id: Id) => executar('inventario_obter', {id}),
  inventarioAbrir: (observacao: string) => executar('inventario_abrir', {observacao}),
  inventarioContar: (id: Id, contagens: Contagem[]) =>
    executar('inventario_contar', {id, contagens}),
  inventarioFechar: (id: Id) => executar('inventario_fechar', {id}),
  inventarioCancelar: (id: Id) => executar('inventario_cancelar', {id}),
};
