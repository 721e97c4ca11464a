// Suppliers and purchase orders.
import {executar} from '../invocar';
import {
  type Centavos,
  type Cmd,
  type Data,
  type DataHora,
  type Entrada,
  type Id,
  declarar,
} from './definicao';

export interface Fornecedor {
  id: Id | null;
  nome: string;
  cnpj_cpf: string;
  telefone: string;
  whatsapp: string;
  email: string;
  contato: string;
  observacoes: string;
  /** Orders of any status; ignored when saving. */
  compras: number;
}

/** What `fornecedor_salvar` takes: any key may be absent (an empty text; no id: a new supplier). */
export type FornecedorIn = Entrada<Omit<Fornecedor, 'compras'>>;

export interface ItemCompraIn {
  catalogo_id: Id;
  qtd_pedida: number;
  custo_unit: Centavos;
}

export interface CompraIn {
  id: Id | null;
  fornecedor_id: Id;
  previsao: string | null;
  frete: Centavos;
  desconto: Centavos;
  observacoes: string;
  itens: ItemCompraIn[];
}

export interface ContaIn {
  valor: Centavos;
  parcelas: number;
  primeiro_vencimento: Data;
}

export interface RecebimentoCompra {
  /** [order line id, quantity arrived now]. */
  itens: [Id, number][];
  numero_nota: string;
  data: Data;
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

export interface Compra extends CompraLinha {
  itens: ItemCompra[];
}

export interface ComandosCompras {
  fornecedores_listar: Cmd<{busca: string}, Fornecedor[]>;
  fornecedor_salvar: Cmd<{f: FornecedorIn}, Id>;
  fornecedor_excluir: Cmd<{id: Id}, null>;
  compras_listar: Cmd<{status: string}, CompraLinha[]>;
  compra_obter: Cmd<{id: Id}, Compra>;
  compra_salvar: Cmd<{p: CompraIn}, Id>;
  compra_enviar: Cmd<{id: Id}, null>;
  compra_cancelar: Cmd<{id: Id}, null>;
  compra_receber: Cmd<{id: Id; r: RecebimentoCompra}, null>;
}

export const chavesCompras = declarar<ComandosCompras>()({
  fornecedores_listar: ['busca'],
  fornecedor_salvar: ['f'],
  fornecedor_excluir: ['id'],
  compras_listar: ['status'],
  compra_obter: ['id'],
  compra_salvar: ['p'],
  compra_enviar: ['id'],
  compra_cancelar: ['id'],
  compra_receber: ['id', 'r'],
});

export const cmdCompras = {
  fornecedores: (busca = '') => executar('fornecedores_listar', {busca}),
  fornecedorSalvar: (f: FornecedorIn) => executar('fornecedor_salvar', {f}),
  fornecedorExcluir: (id: Id) => executar('fornecedor_excluir', {id}),
  compras: (status = '') => executar('compras_listar', {status}),
  compra: (id: Id) => executar('compra_obter', {id}),
  compraSalvar: (p: CompraIn) => executar('compra_salvar', {p}),
  compraEnviar: (id: Id) => executar('compra_enviar', {id}),
  compraCancelar: (id: Id) => executar('compra_cancelar', {id}),
  compraReceber: (id: Id, r: RecebimentoCompra) => executar('compra_receber', {id, r}),
};
