// The keys of every answer that holds a record, as a value the browser test `e2e/respostas.e2e.ts`
// compares with what the core really answers. A record the core describes brings its keys from
// gerado.ts (chaves*); the others are listed here. Each entry is checked against its answer type
// when the page compiles: a key the type lacks, or a key of the type left out, fails `tsc`; so a
// field forgotten on the page's side or the core's side fails one or the other.
import {
  chavesCliente,
  chavesConfigOs,
  chavesEmpresa,
  chavesForma,
  chavesFornecedor,
  chavesItemChecklist,
  chavesStatus,
  chavesTextos,
  chavesTipoEquipamento,
} from './gerado';
import type {Respostas} from './tipos';

/** A value's keys: 0 for a value without keys, the keys of a record, of a list's element or of
 * each position of a pair. Null and absent values are read through. */
export type ChavesDe<V> = [NonNullable<V>] extends [never]
  ? 0
  : NonNullable<V> extends readonly unknown[]
    ? number extends NonNullable<V>['length']
      ? ChavesDe<NonNullable<V>[number]>
      : ChavesDasPosicoes<NonNullable<V>>
    : NonNullable<V> extends object
      ? {[K in keyof NonNullable<V>]-?: ChavesDe<NonNullable<V>[K]>}
      : 0;

type ChavesDasPosicoes<T extends readonly unknown[]> = {-readonly [I in keyof T]: ChavesDe<T[I]>};

/** The commands whose answer holds a record. The others answer an id, a count, a text, a list
 * of texts, `true` or nothing: they have no keys to compare, and the type leaves them out. */
export type ComandoComRegistro = {
  [N in keyof Respostas]: ChavesDe<Respostas[N]> extends 0 ? never : N;
}[keyof Respostas];

const usuarioAtivo = {id: 0, nome: 0, perfil: 0, comissao_padrao_pct: 0} satisfies ChavesDe<
  Respostas['usuarios_ativos']
>;
const sessao = {id: 0, login: 0, nome: 0, perfil: 0} satisfies ChavesDe<Respostas['auth_entrar']>;

const equipamento = {
  id: 0,
  cliente_id: 0,
  cliente_nome: 0,
  tipo_id: 0,
  tipo_nome: 0,
  marca: 0,
  modelo: 0,
  serie_imei: 0,
  tem_senha: 0,
  acessorios: 0,
  observacoes: 0,
  criado_em: 0,
} satisfies ChavesDe<Respostas['equipamentos_listar']>;

const osResumo = {
  id: 0,
  numero: 0,
  cliente_id: 0,
  cliente_nome: 0,
  cliente_telefone: 0,
  equipamento: 0,
  serie_imei: 0,
  status_id: 0,
  status_nome: 0,
  status_cor: 0,
  finalizada: 0,
  prioridade: 0,
  defeito_relatado: 0,
  previsao_entrega: 0,
  total: 0,
  tecnicos: 0,
  atrasada: 0,
  criado_em: 0,
  data_entrega: 0,
} satisfies ChavesDe<Respostas['os_listar']>;

const itemCatalogo = {
  id: 0,
  tipo: 0,
  nome: 0,
  codigo_barras: 0,
  categoria: 0,
  unidade: 0,
  preco: 0,
  custo_medio: 0,
  estoque_minimo: 0,
  controla_estoque: 0,
  comissionavel: 0,
  ativo: 0,
  fisico: 0,
  reservado: 0,
  disponivel: 0,
} satisfies ChavesDe<Respostas['catalogo_listar']>;

const inventarioLinha = {
  id: 0,
  status: 0,
  observacao: 0,
  criado_em: 0,
  fechado_em: 0,
  usuario_nome: 0,
  itens: [],
} satisfies ChavesDe<Respostas['inventarios_listar']>;

const compraLinha = {
  id: 0,
  numero: 0,
  fornecedor_id: 0,
  fornecedor_nome: 0,
  status: 0,
  frete: 0,
  desconto: 0,
  total: 0,
  previsao: 0,
  recebido_em: 0,
  numero_nota_fornecedor: 0,
  observacoes: 0,
  usuario_nome: 0,
  criado_em: 0,
  itens: [],
} satisfies ChavesDe<Respostas['compras_listar']>;

const backupArquivo = {nome: 0, caminho: 0, tamanho: 0, criado_em: 0} satisfies ChavesDe<
  Respostas['backup_fazer']
>;

/** Every answer holding a record: its keys, as the page's types declare them. */
export const CHAVES_RESPOSTA = {
  sistema_estado: {modo: 0, empresa_ok: 0, admin_ok: 0},
  auth_criar_admin: [sessao, 0],
  auth_entrar: sessao,
  usuarios_listar: {id: 0, nome: 0, login: 0, perfil: 0, ativo: 0, comissao_padrao_pct: 0},
  usuarios_ativos: usuarioAtivo,

  clientes_listar: chavesCliente,
  cliente_obter: chavesCliente,
  equipamentos_listar: equipamento,
  tipos_equipamento_listar: chavesTipoEquipamento,

  catalogo_listar: itemCatalogo,
  catalogo_por_codigo: itemCatalogo,
  estoque_resumo: {valor_estoque: 0, itens_controlados: 0, abaixo_minimo: 0, permite_negativo: 0},
  estoque_movimentos: {
    id: 0,
    catalogo_id: 0,
    item_nome: 0,
    tipo: 0,
    qtd: 0,
    custo_unit: 0,
    origem: 0,
    origem_id: 0,
    motivo: 0,
    usuario_nome: 0,
    criado_em: 0,
  },
  estoque_sugestao_compra: {
    catalogo_id: 0,
    nome: 0,
    unidade: 0,
    disponivel: 0,
    estoque_minimo: 0,
    em_pedido: 0,
    sugerido: 0,
    custo_medio: 0,
  },
  inventarios_listar: inventarioLinha,
  inventario_obter: {
    ...inventarioLinha,
    itens: {
      catalogo_id: 0,
      nome: 0,
      codigo_barras: 0,
      unidade: 0,
      saldo_sistema: 0,
      saldo_atual: 0,
      contado: 0,
    },
  },

  fornecedores_listar: chavesFornecedor,
  compras_listar: compraLinha,
  compra_obter: {
    ...compraLinha,
    itens: {
      id: 0,
      catalogo_id: 0,
      nome: 0,
      unidade: 0,
      qtd_pedida: 0,
      qtd_recebida: 0,
      custo_unit: 0,
    },
  },

  vendas_listar: {
    id: 0,
    numero: 0,
    cliente_nome: 0,
    usuario_nome: 0,
    total: 0,
    status: 0,
    formas: 0,
    criado_em: 0,
  },
  venda_obter: {
    id: 0,
    numero: 0,
    cliente_id: 0,
    cliente_nome: 0,
    cliente_cpf_cnpj: 0,
    usuario_nome: 0,
    subtotal: 0,
    desconto: 0,
    total: 0,
    status: 0,
    motivo_cancel: 0,
    cancelado_em: 0,
    criado_em: 0,
    itens: {id: 0, catalogo_id: 0, descricao: 0, qtd: 0, valor_unit: 0, desconto: 0, total: 0},
    pagamentos: {forma_nome: 0, valor: 0, vencimento: 0, pago_em: 0, valor_dado: 0, troco: 0},
  },

  os_listar: osResumo,
  os_obter: {
    id: 0,
    numero: 0,
    status: chavesStatus,
    prioridade: 0,
    criado_em: 0,
    criado_por_nome: 0,
    atualizado_em: 0,
    previsao_entrega: 0,
    data_entrega: 0,
    defeito_relatado: 0,
    obs_entrada: 0,
    checklist_entrada: chavesItemChecklist,
    diagnostico: 0,
    laudo: 0,
    numero_nota: 0,
    itens: {
      id: 0,
      catalogo_id: 0,
      tipo: 0,
      descricao: 0,
      qtd: 0,
      valor_unit: 0,
      desconto: 0,
      total: 0,
      comissionavel: 0,
      estoque: 0,
    },
    tecnicos: {
      usuario_id: 0,
      nome: 0,
      comissao_tipo: 0,
      comissao_pct: 0,
      comissao_fixo: 0,
      comissao_valor: 0,
    },
    recebimentos: {
      id: 0,
      valor: 0,
      taxa: 0,
      forma_pagamento_id: 0,
      forma_nome: 0,
      pago_em: 0,
      vencimento: 0,
      observacao: 0,
      usuario_nome: 0,
      criado_em: 0,
      valor_dado: 0,
      troco: 0,
    },
    subtotal: 0,
    desconto: 0,
    total: 0,
    pago: 0,
    a_receber: 0,
    falta: 0,
    taxa_diagnostico: 0,
    garantia_dias: 0,
    garantia_ate: 0,
    aprovado_em: 0,
    recusado_em: 0,
    motivo_recusa: 0,
    finalizada: 0,
    os_origem_id: 0,
    os_origem_numero: 0,
    cliente: chavesCliente,
    equipamento,
  },
  os_historico: {id: 0, acao: 0, status_de: 0, status_para: 0, usuario_nome: 0, criado_em: 0},
  os_fotos: {id: 0, momento: 0, legenda: 0, criado_em: 0, dados: 0},
  status_os_listar: chavesStatus,
  os_config_obter: chavesConfigOs,
  textos_obter: chavesTextos,
  textos_padrao: chavesTextos,
  textos_salvar: chavesTextos,

  formas_todas: chavesForma,
  formas_pagamento_listar: {id: 0, nome: 0, taxa_pct: 0},
  caixa_dia: {
    data: 0,
    movimentos: {hora: 0, descricao: 0, forma_nome: 0, valor: 0, tipo: 0, caixa_id: 0, taxa: 0},
    por_forma: {forma_nome: 0, entradas: 0, taxas: 0, saidas: 0},
    total_entradas: 0,
    total_taxas: 0,
    total_saidas: 0,
    suprimentos: 0,
    sangrias: 0,
    dinheiro_em_caixa: 0,
  },
  pagar_listar: {
    id: 0,
    descricao: 0,
    categoria: 0,
    fornecedor_nome: 0,
    compra_id: 0,
    valor: 0,
    parcela: 0,
    vencimento: 0,
    pago_em: 0,
    forma_nome: 0,
    observacao: 0,
    vencida: 0,
  },
  receber_listar: {
    id: 0,
    origem: 0,
    os_id: 0,
    venda_id: 0,
    cliente_nome: 0,
    cliente_telefone: 0,
    cliente_tipo: 0,
    parcela: 0,
    valor: 0,
    vencimento: 0,
    pago_em: 0,
    forma_nome: 0,
    vencida: 0,
  },

  painel: {
    por_status: {status_id: 0, nome: 0, cor: 0, papel: 0, qtd: 0},
    em_andamento: 0,
    atrasadas: osResumo,
    prontas: osResumo,
    abertas_mes: 0,
    estoque_baixo: 0,
    financeiro: {
      recebido_mes: 0,
      taxas_mes: 0,
      vendido_mes: 0,
      recebido_hoje: 0,
      a_receber_vencido: 0,
      a_pagar_ate_hoje: 0,
    },
  },
  rel_comissoes: {
    linhas: {
      os_id: 0,
      numero: 0,
      cliente_nome: 0,
      data_entrega: 0,
      total_os: 0,
      base: 0,
      usuario_id: 0,
      tecnico: 0,
      comissao_tipo: 0,
      comissao_pct: 0,
      valor: 0,
    },
    por_tecnico: {usuario_id: 0, tecnico: 0, qtd_os: 0, total: 0},
    total: 0,
  },
  rel_os_status: {status: 0, cor: 0, qtd: 0, valor: 0},
  rel_faturamento: {
    recebido_total: 0,
    recebido_os: 0,
    recebido_vendas: 0,
    recebido_taxas: 0,
    vendido_os: 0,
    vendido_vendas: 0,
    qtd_os: 0,
    qtd_vendas: 0,
    recebido_por_forma: {nome: 0, valor: 0, taxa: 0},
    por_dia: {nome: 0, valor: 0},
  },
  rel_parados: {os: osResumo, dias: 0},
  rel_mais_vendidos: {nome: 0, tipo: 0, qtd: 0, valor: 0},
  rel_compras_fornecedor: {fornecedor: 0, pedidos: 0, total_pedido: 0, recebido: 0},

  empresa_obter: chavesEmpresa,
  empresa_salvar: chavesEmpresa,
  backup_info: {pasta: 0, pasta_extra: 0, ultimo: 0, ultimo_erro: 0, arquivos: backupArquivo},
  backup_fazer: backupArquivo,
} satisfies {[N in ComandoComRegistro]: ChavesDe<Respostas[N]>};
