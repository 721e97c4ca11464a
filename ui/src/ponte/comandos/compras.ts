// Suppliers and purchase orders.
import {type Enviar, executar} from '../invocar';
import type {
  CamposCompraIn,
  CamposContaIn,
  CamposFornecedor,
  CamposItemCompraIn,
  CamposRecebimento,
} from './gerado';
import {type Centavos, type Data, type DataHora, type Id} from './definicao';

/** Also what `fornecedor_salvar` takes (no id: a new supplier). */
export interface Fornecedor extends CamposFornecedor {
  /** Orders of any status; ignored when saving. */
  compras: number;
}

export type ItemCompraIn = CamposItemCompraIn;

export interface CompraIn extends CamposCompraIn {
  itens: ItemCompraIn[];
}

export type ContaIn = CamposContaIn;

export interface RecebimentoCompra extends CamposRecebimento {
  /** [order line id, quantity arrived now]. */
  itens: [Id, number][];
  conta: ContaIn | null;
}

export type StatusCompra = 'rascunho' | 'enviado' | 'parcial' | 'recebido' | 'cancelado';

export interface CompraLinha {
  id: Id;
  numero: number;
  fornecedor_id: Id;
  fornecedor_nome: string;
  status: StatusCompra;
  frete: Centavos;
  desconto: Centavos;
  total: Centavos;
  previsao: Data | null;
  recebido_em: Data | null;
  numero_nota_fornecedor: string;
  observacoes: string;
  usuario_nome: string | null;
  criado_em: DataHora;
  /** The list leaves the lines out (`compra_obter` has them). */
  itens: [];
}

export interface ItemCompra {
  id: Id;
  catalogo_id: Id;
  nome: string;
  unidade: string;
  qtd_pedida: number;
  qtd_recebida: number;
  custo_unit: Centavos;
}

export interface Compra extends Omit<CompraLinha, 'itens'> {
  itens: ItemCompra[];
}

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasCompras {
  fornecedores_listar: Fornecedor[];
  fornecedor_salvar: Id;
  fornecedor_excluir: null;
  compras_listar: CompraLinha[];
  compra_obter: Compra;
  compra_salvar: Id;
  compra_enviar: null;
  compra_cancelar: null;
  compra_receber: null;
}

export const cmdCompras = {
  fornecedores: (busca = '') => executar('fornecedores_listar', {busca}),
  compras: (status = '') => executar('compras_listar', {status}),
  compra: (id: Id) => executar('compra_obter', {id}),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasCompras = (enviar: Enviar) => ({
  fornecedorSalvar: (f: Fornecedor) => enviar('fornecedor_salvar', {f}),
  fornecedorExcluir: (id: Id) => enviar('fornecedor_excluir', {id}),
  compraSalvar: (p: CompraIn) => enviar('compra_salvar', {p}),
  compraEnviar: (id: Id) => enviar('compra_enviar', {id}),
  compraCancelar: (id: Id) => enviar('compra_cancelar', {id}),
  compraReceber: (id: Id, r: RecebimentoCompra) => enviar('compra_receber', {id, r}),
});
