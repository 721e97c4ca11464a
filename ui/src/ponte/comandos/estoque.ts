// Catalogue, stock and inventories.
import {executar} from '../invocar';
import {
  type Centavos,
  type Cmd,
  type DataHora,
  type Entrada,
  type Id,
  type SemArgs,
  declarar,
} from './definicao';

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

export interface Contagem {
  catalogo_id: Id;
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

export interface Inventario extends InventarioLinha {
  itens: ItemInventario[];
}

export interface ComandosEstoque {
  catalogo_listar: Cmd<{f: FiltroCatalogo}, ItemCatalogo[]>;
  catalogo_por_codigo: Cmd<{codigo: string}, ItemCatalogo | null>;
  catalogo_categorias: Cmd<SemArgs, string[]>;
  catalogo_salvar: Cmd<
    {
      x: Entrada<
        ItemCatalogoIn,
        'tipo' | 'nome' | 'preco' | 'controla_estoque' | 'comissionavel' | 'ativo'
      >;
    },
    Id
  >;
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
