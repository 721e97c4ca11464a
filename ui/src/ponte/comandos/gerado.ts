// Written by zantu-descrever from the core's command table: do not edit. `make ponte` writes it
// again; `make test` fails while it differs from the table.

/** Cliente as the core writes it: every field. */
export interface CamposCliente {
  id: number | null;
  tipo: string;
  nome: string;
  cpf_cnpj: string;
  telefone: string;
  whatsapp: string;
  email: string;
  endereco: string;
  observacoes: string;
  criado_em: string;
  equipamentos: number;
}

/** Cliente as the core reads it: a left-out field takes its default. */
export interface EntradaCliente {
  id?: number | null;
  tipo?: string;
  nome?: string;
  cpf_cnpj?: string;
  telefone?: string;
  whatsapp?: string;
  email?: string;
  endereco?: string;
  observacoes?: string;
  criado_em?: string;
  equipamentos?: number;
}

/** CompraIn as the core writes it: every field. */
export interface CamposCompraIn {
  id: number | null;
  fornecedor_id: number;
  previsao: string | null;
  frete: number;
  desconto: number;
  observacoes: string;
  itens: CamposItemCompraIn[];
}

/** CompraIn as the core reads it: a left-out field takes its default. */
export interface EntradaCompraIn {
  id?: number | null;
  fornecedor_id: number;
  previsao?: string | null;
  frete?: number;
  desconto?: number;
  observacoes?: string;
  itens: EntradaItemCompraIn[];
}

/** ConfigOs as the core writes it: every field. */
export interface CamposConfigOs {
  garantia_dias: number;
  numero_inicial: number;
}

/** ConfigOs as the core reads it: a left-out field takes its default. */
export interface EntradaConfigOs {
  garantia_dias: number;
  numero_inicial: number;
}

/** ContaIn as the core writes it: every field. */
export interface CamposContaIn {
  valor: number;
  parcelas: number;
  primeiro_vencimento: string;
}

/** ContaIn as the core reads it: a left-out field takes its default. */
export interface EntradaContaIn {
  valor: number;
  parcelas: number;
  primeiro_vencimento: string;
}

/** ContaPagarIn as the core writes it: every field. */
export interface CamposContaPagarIn {
  descricao: string;
  categoria: string;
  fornecedor_id: number | null;
  valor: number;
  parcelas: number;
  primeiro_vencimento: string;
  observacao: string;
}

/** ContaPagarIn as the core reads it: a left-out field takes its default. */
export interface EntradaContaPagarIn {
  descricao: string;
  categoria?: string;
  fornecedor_id?: number | null;
  valor: number;
  parcelas: number;
  primeiro_vencimento: string;
  observacao?: string;
}

/** Contagem as the core writes it: every field. */
export interface CamposContagem {
  catalogo_id: number;
  contado: number | null;
}

/** Contagem as the core reads it: a left-out field takes its default. */
export interface EntradaContagem {
  catalogo_id: number;
  contado?: number | null;
}

/** DadosOs as the core writes it: every field. */
export interface CamposDadosOs {
  prioridade: string;
  defeito_relatado: string;
  checklist_entrada: CamposItemChecklist[];
  obs_entrada: string;
  diagnostico: string;
  laudo: string;
  previsao_entrega: string | null;
  garantia_dias: number;
  numero_nota: string;
  desconto: number;
}

/** DadosOs as the core reads it: a left-out field takes its default. */
export interface EntradaDadosOs {
  prioridade: string;
  defeito_relatado: string;
  checklist_entrada: EntradaItemChecklist[];
  obs_entrada: string;
  diagnostico: string;
  laudo: string;
  previsao_entrega?: string | null;
  garantia_dias: number;
  numero_nota: string;
  desconto: number;
}

/** Empresa as the core writes it: every field. */
export interface CamposEmpresa {
  nome_fantasia: string;
  razao_social: string;
  cnpj_cpf: string;
  inscricao_estadual: string;
  inscricao_municipal: string;
  responsavel: string;
  telefone: string;
  whatsapp: string;
  email: string;
  site: string;
  cep: string;
  logradouro: string;
  numero: string;
  complemento: string;
  bairro: string;
  cidade: string;
  uf: string;
  texto_rodape: string;
  logo: string;
}

/** Empresa as the core reads it: a left-out field takes its default. */
export interface EntradaEmpresa {
  nome_fantasia?: string;
  razao_social?: string;
  cnpj_cpf?: string;
  inscricao_estadual?: string;
  inscricao_municipal?: string;
  responsavel?: string;
  telefone?: string;
  whatsapp?: string;
  email?: string;
  site?: string;
  cep?: string;
  logradouro?: string;
  numero?: string;
  complemento?: string;
  bairro?: string;
  cidade?: string;
  uf?: string;
  texto_rodape?: string;
  logo?: string;
}

/** EquipamentoIn as the core writes it: every field. */
export interface CamposEquipamentoIn {
  id: number | null;
  cliente_id: number;
  tipo_id: number | null;
  marca: string;
  modelo: string;
  serie_imei: string;
  senha: string | null;
  acessorios: string;
  observacoes: string;
}

/** EquipamentoIn as the core reads it: a left-out field takes its default. */
export interface EntradaEquipamentoIn {
  id?: number | null;
  cliente_id: number;
  tipo_id?: number | null;
  marca?: string;
  modelo?: string;
  serie_imei?: string;
  senha?: string | null;
  acessorios?: string;
  observacoes?: string;
}

/** Filtro as the core writes it: every field. */
export interface CamposFiltro {
  situacao: string;
  inicio: string;
  fim: string;
}

/** Filtro as the core reads it: a left-out field takes its default. */
export interface EntradaFiltro {
  situacao?: string;
  inicio?: string;
  fim?: string;
}

/** FiltroCatalogo as the core writes it: every field. */
export interface CamposFiltroCatalogo {
  busca: string;
  tipo: string;
  categoria: string;
  inativos: boolean;
  abaixo_minimo: boolean;
}

/** FiltroCatalogo as the core reads it: a left-out field takes its default. */
export interface EntradaFiltroCatalogo {
  busca?: string;
  tipo?: string;
  categoria?: string;
  inativos?: boolean;
  abaixo_minimo?: boolean;
}

/** FiltroOs as the core writes it: every field. */
export interface CamposFiltroOs {
  busca: string;
  status_id: number | null;
  tecnico_id: number | null;
  cliente_id: number | null;
  equipamento_id: number | null;
  inicio: string | null;
  fim: string | null;
  abertas: boolean;
}

/** FiltroOs as the core reads it: a left-out field takes its default. */
export interface EntradaFiltroOs {
  busca?: string;
  status_id?: number | null;
  tecnico_id?: number | null;
  cliente_id?: number | null;
  equipamento_id?: number | null;
  inicio?: string | null;
  fim?: string | null;
  abertas?: boolean;
}

/** Forma as the core writes it: every field. */
export interface CamposForma {
  id: number | null;
  nome: string;
  taxa_pct: number;
  ativo: boolean;
}

/** Forma as the core reads it: a left-out field takes its default. */
export interface EntradaForma {
  id?: number | null;
  nome: string;
  taxa_pct: number;
  ativo: boolean;
}

/** Fornecedor as the core writes it: every field. */
export interface CamposFornecedor {
  id: number | null;
  nome: string;
  cnpj_cpf: string;
  telefone: string;
  whatsapp: string;
  email: string;
  contato: string;
  observacoes: string;
  compras: number;
}

/** Fornecedor as the core reads it: a left-out field takes its default. */
export interface EntradaFornecedor {
  id?: number | null;
  nome?: string;
  cnpj_cpf?: string;
  telefone?: string;
  whatsapp?: string;
  email?: string;
  contato?: string;
  observacoes?: string;
  compras?: number;
}

/** ItemChecklist as the core writes it: every field. */
export interface CamposItemChecklist {
  item: string;
  resp: string;
}

/** ItemChecklist as the core reads it: a left-out field takes its default. */
export interface EntradaItemChecklist {
  item: string;
  resp?: string;
}

/** ItemCompraIn as the core writes it: every field. */
export interface CamposItemCompraIn {
  catalogo_id: number;
  qtd_pedida: number;
  custo_unit: number;
}

/** ItemCompraIn as the core reads it: a left-out field takes its default. */
export interface EntradaItemCompraIn {
  catalogo_id: number;
  qtd_pedida: number;
  custo_unit: number;
}

/** ItemIn as the core writes it: every field. */
export interface CamposItemIn {
  id: number | null;
  tipo: string;
  nome: string;
  codigo_barras: string;
  categoria: string;
  unidade: string;
  preco: number;
  custo_medio: number;
  estoque_minimo: number;
  controla_estoque: boolean;
  comissionavel: boolean;
  ativo: boolean;
  estoque_inicial: number;
}

/** ItemIn as the core reads it: a left-out field takes its default. */
export interface EntradaItemIn {
  id?: number | null;
  tipo: string;
  nome: string;
  codigo_barras?: string;
  categoria?: string;
  unidade?: string;
  preco: number;
  custo_medio?: number;
  estoque_minimo?: number;
  controla_estoque: boolean;
  comissionavel: boolean;
  ativo: boolean;
  estoque_inicial?: number;
}

/** ItemVendaIn as the core writes it: every field. */
export interface CamposItemVendaIn {
  catalogo_id: number | null;
  descricao: string;
  qtd: number;
  valor_unit: number;
  desconto: number;
}

/** ItemVendaIn as the core reads it: a left-out field takes its default. */
export interface EntradaItemVendaIn {
  catalogo_id?: number | null;
  descricao: string;
  qtd: number;
  valor_unit: number;
  desconto?: number;
}

/** NovaOs as the core writes it: every field. */
export interface CamposNovaOs {
  cliente_id: number;
  equipamento_id: number;
  defeito_relatado: string;
  checklist_entrada: CamposItemChecklist[];
  obs_entrada: string;
  prioridade: string;
  previsao_entrega: string | null;
  tecnico_id: number | null;
  os_origem_id: number | null;
}

/** NovaOs as the core reads it: a left-out field takes its default. */
export interface EntradaNovaOs {
  cliente_id: number;
  equipamento_id: number;
  defeito_relatado?: string;
  checklist_entrada?: EntradaItemChecklist[];
  obs_entrada?: string;
  prioridade?: string;
  previsao_entrega?: string | null;
  tecnico_id?: number | null;
  os_origem_id?: number | null;
}

/** OsItemIn as the core writes it: every field. */
export interface CamposOsItemIn {
  id: number | null;
  tipo: string;
  catalogo_id: number | null;
  descricao: string;
  qtd: number;
  valor_unit: number;
  desconto: number;
  comissionavel: boolean;
}

/** OsItemIn as the core reads it: a left-out field takes its default. */
export interface EntradaOsItemIn {
  id?: number | null;
  tipo: string;
  catalogo_id?: number | null;
  descricao: string;
  qtd: number;
  valor_unit: number;
  desconto?: number;
  comissionavel: boolean;
}

/** PagamentoIn as the core writes it: every field. */
export interface CamposPagamentoIn {
  forma_pagamento_id: number | null;
  valor: number;
  a_prazo: boolean;
  vencimento: string | null;
  valor_dado: number | null;
}

/** PagamentoIn as the core reads it: a left-out field takes its default. */
export interface EntradaPagamentoIn {
  forma_pagamento_id?: number | null;
  valor: number;
  a_prazo?: boolean;
  vencimento?: string | null;
  valor_dado?: number | null;
}

/** Recebimento as the core writes it: every field. */
export interface CamposRecebimento {
  itens: [number, number][];
  numero_nota: string;
  data: string;
  conta: CamposContaIn | null;
}

/** Recebimento as the core reads it: a left-out field takes its default. */
export interface EntradaRecebimento {
  itens: [number, number][];
  numero_nota?: string;
  data: string;
  conta?: EntradaContaIn | null;
}

/** RecebimentoIn as the core writes it: every field. */
export interface CamposRecebimentoIn {
  valor: number;
  forma_pagamento_id: number | null;
  a_prazo: boolean;
  vencimento: string | null;
  observacao: string;
  valor_dado: number | null;
}

/** RecebimentoIn as the core reads it: a left-out field takes its default. */
export interface EntradaRecebimentoIn {
  valor: number;
  forma_pagamento_id?: number | null;
  a_prazo: boolean;
  vencimento?: string | null;
  observacao?: string;
  valor_dado?: number | null;
}

/** Status as the core writes it: every field. */
export interface CamposStatus {
  id: number | null;
  nome: string;
  cor: string;
  ordem: number;
  papel: string | null;
  finaliza: boolean;
  qtd_os: number;
}

/** Status as the core reads it: a left-out field takes its default. */
export interface EntradaStatus {
  id?: number | null;
  nome: string;
  cor: string;
  ordem: number;
  papel?: string | null;
  finaliza?: boolean;
  qtd_os?: number;
}

/** TecnicoIn as the core writes it: every field. */
export interface CamposTecnicoIn {
  usuario_id: number;
  comissao_tipo: string;
  comissao_pct: number;
  comissao_fixo: number;
}

/** TecnicoIn as the core reads it: a left-out field takes its default. */
export interface EntradaTecnicoIn {
  usuario_id: number;
  comissao_tipo: string;
  comissao_pct?: number;
  comissao_fixo?: number;
}

/** Textos as the core writes it: every field. */
export interface CamposTextos {
  termo_garantia: string;
  condicoes_entrada: string;
  condicoes_orcamento: string;
  condicoes_entrega: string;
  wa_entrada: string;
  wa_orcamento: string;
  wa_pronto: string;
  wa_garantia: string;
  wa_devolucao: string;
}

/** Textos as the core reads it: a left-out field takes its default. */
export interface EntradaTextos {
  termo_garantia: string;
  condicoes_entrada: string;
  condicoes_orcamento: string;
  condicoes_entrega: string;
  wa_entrada: string;
  wa_orcamento: string;
  wa_pronto: string;
  wa_garantia: string;
  wa_devolucao?: string;
}

/** TipoEquipamento as the core writes it: every field. */
export interface CamposTipoEquipamento {
  id: number | null;
  nome: string;
  checklist_padrao: string[];
}

/** TipoEquipamento as the core reads it: a left-out field takes its default. */
export interface EntradaTipoEquipamento {
  id?: number | null;
  nome: string;
  checklist_padrao: string[];
}

/** UsuarioIn as the core writes it: every field. */
export interface CamposUsuarioIn {
  id: number | null;
  nome: string;
  login: string;
  perfil: string;
  ativo: boolean;
  comissao_padrao_pct: number;
  senha: string;
}

/** UsuarioIn as the core reads it: a left-out field takes its default. */
export interface EntradaUsuarioIn {
  id?: number | null;
  nome: string;
  login: string;
  perfil: string;
  ativo: boolean;
  comissao_padrao_pct?: number;
  senha?: string;
}

/** VendaIn as the core writes it: every field. */
export interface CamposVendaIn {
  cliente_id: number | null;
  itens: CamposItemVendaIn[];
  desconto: number;
  pagamentos: CamposPagamentoIn[];
}

/** VendaIn as the core reads it: a left-out field takes its default. */
export interface EntradaVendaIn {
  cliente_id?: number | null;
  itens: EntradaItemVendaIn[];
  desconto?: number;
  pagamentos: EntradaPagamentoIn[];
}

/** Each record's keys, for the page's answer keys (chavesRespostas.ts). */
export const chavesCliente = {
  id: 0,
  tipo: 0,
  nome: 0,
  cpf_cnpj: 0,
  telefone: 0,
  whatsapp: 0,
  email: 0,
  endereco: 0,
  observacoes: 0,
  criado_em: 0,
  equipamentos: 0,
} as const;
export const chavesItemCompraIn = {
  catalogo_id: 0,
  qtd_pedida: 0,
  custo_unit: 0,
} as const;
export const chavesCompraIn = {
  id: 0,
  fornecedor_id: 0,
  previsao: 0,
  frete: 0,
  desconto: 0,
  observacoes: 0,
  itens: chavesItemCompraIn,
} as const;
export const chavesConfigOs = {
  garantia_dias: 0,
  numero_inicial: 0,
} as const;
export const chavesContaIn = {
  valor: 0,
  parcelas: 0,
  primeiro_vencimento: 0,
} as const;
export const chavesContaPagarIn = {
  descricao: 0,
  categoria: 0,
  fornecedor_id: 0,
  valor: 0,
  parcelas: 0,
  primeiro_vencimento: 0,
  observacao: 0,
} as const;
export const chavesContagem = {
  catalogo_id: 0,
  contado: 0,
} as const;
export const chavesItemChecklist = {
  item: 0,
  resp: 0,
} as const;
export const chavesDadosOs = {
  prioridade: 0,
  defeito_relatado: 0,
  checklist_entrada: chavesItemChecklist,
  obs_entrada: 0,
  diagnostico: 0,
  laudo: 0,
  previsao_entrega: 0,
  garantia_dias: 0,
  numero_nota: 0,
  desconto: 0,
} as const;
export const chavesEmpresa = {
  nome_fantasia: 0,
  razao_social: 0,
  cnpj_cpf: 0,
  inscricao_estadual: 0,
  inscricao_municipal: 0,
  responsavel: 0,
  telefone: 0,
  whatsapp: 0,
  email: 0,
  site: 0,
  cep: 0,
  logradouro: 0,
  numero: 0,
  complemento: 0,
  bairro: 0,
  cidade: 0,
  uf: 0,
  texto_rodape: 0,
  logo: 0,
} as const;
export const chavesEquipamentoIn = {
  id: 0,
  cliente_id: 0,
  tipo_id: 0,
  marca: 0,
  modelo: 0,
  serie_imei: 0,
  senha: 0,
  acessorios: 0,
  observacoes: 0,
} as const;
export const chavesFiltro = {
  situacao: 0,
  inicio: 0,
  fim: 0,
} as const;
export const chavesFiltroCatalogo = {
  busca: 0,
  tipo: 0,
  categoria: 0,
  inativos: 0,
  abaixo_minimo: 0,
} as const;
export const chavesFiltroOs = {
  busca: 0,
  status_id: 0,
  tecnico_id: 0,
  cliente_id: 0,
  equipamento_id: 0,
  inicio: 0,
  fim: 0,
  abertas: 0,
} as const;
export const chavesForma = {
  id: 0,
  nome: 0,
  taxa_pct: 0,
  ativo: 0,
} as const;
export const chavesFornecedor = {
  id: 0,
  nome: 0,
  cnpj_cpf: 0,
  telefone: 0,
  whatsapp: 0,
  email: 0,
  contato: 0,
  observacoes: 0,
  compras: 0,
} as const;
export const chavesItemIn = {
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
  estoque_inicial: 0,
} as const;
export const chavesItemVendaIn = {
  catalogo_id: 0,
  descricao: 0,
  qtd: 0,
  valor_unit: 0,
  desconto: 0,
} as const;
export const chavesNovaOs = {
  cliente_id: 0,
  equipamento_id: 0,
  defeito_relatado: 0,
  checklist_entrada: chavesItemChecklist,
  obs_entrada: 0,
  prioridade: 0,
  previsao_entrega: 0,
  tecnico_id: 0,
  os_origem_id: 0,
} as const;
export const chavesOsItemIn = {
  id: 0,
  tipo: 0,
  catalogo_id: 0,
  descricao: 0,
  qtd: 0,
  valor_unit: 0,
  desconto: 0,
  comissionavel: 0,
} as const;
export const chavesPagamentoIn = {
  forma_pagamento_id: 0,
  valor: 0,
  a_prazo: 0,
  vencimento: 0,
  valor_dado: 0,
} as const;
export const chavesRecebimento = {
  itens: [0, 0],
  numero_nota: 0,
  data: 0,
  conta: chavesContaIn,
} as const;
export const chavesRecebimentoIn = {
  valor: 0,
  forma_pagamento_id: 0,
  a_prazo: 0,
  vencimento: 0,
  observacao: 0,
  valor_dado: 0,
} as const;
export const chavesStatus = {
  id: 0,
  nome: 0,
  cor: 0,
  ordem: 0,
  papel: 0,
  finaliza: 0,
  qtd_os: 0,
} as const;
export const chavesTecnicoIn = {
  usuario_id: 0,
  comissao_tipo: 0,
  comissao_pct: 0,
  comissao_fixo: 0,
} as const;
export const chavesTextos = {
  termo_garantia: 0,
  condicoes_entrada: 0,
  condicoes_orcamento: 0,
  condicoes_entrega: 0,
  wa_entrada: 0,
  wa_orcamento: 0,
  wa_pronto: 0,
  wa_garantia: 0,
  wa_devolucao: 0,
} as const;
export const chavesTipoEquipamento = {
  id: 0,
  nome: 0,
  checklist_padrao: 0,
} as const;
export const chavesUsuarioIn = {
  id: 0,
  nome: 0,
  login: 0,
  perfil: 0,
  ativo: 0,
  comissao_padrao_pct: 0,
  senha: 0,
} as const;
export const chavesVendaIn = {
  cliente_id: 0,
  itens: chavesItemVendaIn,
  desconto: 0,
  pagamentos: chavesPagamentoIn,
} as const;

/**
 * The most characters each record's texts may hold (a list of texts: each one): the core refuses
 * a longer one, and the page's fields stop there.
 */
export const maximos = {
  Cliente: {
    tipo: 40,
    nome: 120,
    cpf_cnpj: 40,
    telefone: 40,
    whatsapp: 40,
    email: 100,
    endereco: 250,
    observacoes: 1000,
  },
  CompraIn: {
    previsao: 40,
    observacoes: 500,
  },
  ContaIn: {
    primeiro_vencimento: 40,
  },
  ContaPagarIn: {
    descricao: 120,
    categoria: 40,
    primeiro_vencimento: 40,
    observacao: 1000,
  },
  DadosOs: {
    prioridade: 40,
    defeito_relatado: 1000,
    obs_entrada: 1000,
    diagnostico: 3000,
    laudo: 3000,
    previsao_entrega: 40,
    numero_nota: 30,
  },
  Empresa: {
    nome_fantasia: 80,
    razao_social: 120,
    cnpj_cpf: 40,
    inscricao_estadual: 20,
    inscricao_municipal: 20,
    responsavel: 80,
    telefone: 40,
    whatsapp: 40,
    email: 100,
    site: 100,
    cep: 40,
    logradouro: 120,
    numero: 10,
    complemento: 60,
    bairro: 60,
    cidade: 60,
    uf: 40,
    texto_rodape: 400,
  },
  EquipamentoIn: {
    marca: 60,
    modelo: 80,
    serie_imei: 60,
    senha: 60,
    acessorios: 200,
    observacoes: 1000,
  },
  Filtro: {
    situacao: 40,
    inicio: 40,
    fim: 40,
  },
  FiltroCatalogo: {
    busca: 200,
    tipo: 40,
    categoria: 40,
  },
  FiltroOs: {
    busca: 200,
    inicio: 40,
    fim: 40,
  },
  Forma: {
    nome: 40,
  },
  Fornecedor: {
    nome: 120,
    cnpj_cpf: 40,
    telefone: 40,
    whatsapp: 40,
    email: 100,
    contato: 80,
    observacoes: 1000,
  },
  ItemChecklist: {
    item: 200,
    resp: 200,
  },
  ItemIn: {
    tipo: 40,
    nome: 120,
    codigo_barras: 40,
    categoria: 40,
    unidade: 4,
  },
  ItemVendaIn: {
    descricao: 200,
  },
  NovaOs: {
    defeito_relatado: 1000,
    obs_entrada: 1000,
    prioridade: 40,
    previsao_entrega: 40,
  },
  OsItemIn: {
    tipo: 40,
    descricao: 200,
  },
  PagamentoIn: {
    vencimento: 40,
  },
  Recebimento: {
    numero_nota: 30,
    data: 40,
  },
  RecebimentoIn: {
    vencimento: 40,
    observacao: 200,
  },
  Status: {
    nome: 40,
    cor: 40,
    papel: 40,
  },
  TecnicoIn: {
    comissao_tipo: 40,
  },
  Textos: {
    termo_garantia: 4000,
    condicoes_entrada: 4000,
    condicoes_orcamento: 4000,
    condicoes_entrega: 4000,
    wa_entrada: 4000,
    wa_orcamento: 4000,
    wa_pronto: 4000,
    wa_garantia: 4000,
    wa_devolucao: 4000,
  },
  TipoEquipamento: {
    nome: 40,
    checklist_padrao: 200,
  },
  UsuarioIn: {
    nome: 80,
    login: 40,
    perfil: 40,
    senha: 256,
  },
} as const;

/** The most characters each command's text arguments may hold. */
export const maximosComandos = {
  auth_criar_admin: {
    nome: 80,
    login: 40,
    senha: 256,
  },
  auth_entrar: {
    login: 4096,
    senha: 4096,
  },
  auth_recuperar: {
    login: 4096,
    chave: 40,
    nova: 256,
  },
  auth_trocar_senha: {
    atual: 4096,
    nova: 256,
  },
  backup_pasta_extra: {
    pasta: 4096,
  },
  backup_restaurar: {
    arquivo: 4096,
  },
  caixa_dia: {
    data: 40,
  },
  caixa_movimento: {
    data: 40,
    tipo: 40,
    descricao: 120,
  },
  catalogo_por_codigo: {
    codigo: 200,
  },
  clientes_listar: {
    busca: 200,
  },
  compras_listar: {
    status: 40,
  },
  equipamentos_listar: {
    busca: 200,
  },
  estoque_ajustar: {
    motivo: 200,
  },
  fornecedores_listar: {
    busca: 200,
  },
  inventario_abrir: {
    observacao: 1000,
  },
  os_foto_adicionar: {
    momento: 40,
    legenda: 200,
  },
  os_recusar: {
    motivo: 200,
  },
  pagar_baixar: {
    data: 40,
  },
  receber_baixar: {
    data: 40,
  },
  rel_comissoes: {
    inicio: 40,
    fim: 40,
  },
  rel_compras_fornecedor: {
    inicio: 40,
    fim: 40,
  },
  rel_faturamento: {
    inicio: 40,
    fim: 40,
  },
  rel_mais_vendidos: {
    inicio: 40,
    fim: 40,
  },
  rel_os_status: {
    inicio: 40,
    fim: 40,
  },
  venda_cancelar: {
    motivo: 200,
  },
  vendas_listar: {
    inicio: 40,
    fim: 40,
  },
} as const;

/** The most elements each record's lists may hold: the core refuses a longer one. */
export const elementos = {
  CompraIn: {
    itens: 20000,
  },
  DadosOs: {
    checklist_entrada: 20000,
  },
  NovaOs: {
    checklist_entrada: 20000,
  },
  Recebimento: {
    itens: 20000,
  },
  TipoEquipamento: {
    checklist_padrao: 20000,
  },
  VendaIn: {
    itens: 500,
    pagamentos: 100,
  },
} as const;

/** The most elements each command's list arguments may hold. */
export const elementosComandos = {
  inventario_contar: {
    contagens: 20000,
  },
} as const;

/** Every business command's argument object. */
export interface ArgumentosComandos {
  auth_criar_admin: {
    nome: string;
    login: string;
    senha: string;
  };
  auth_entrar: {
    login: string;
    senha: string;
  };
  auth_recuperar: {
    login: string;
    chave: string;
    nova: string;
  };
  auth_sair: Record<never, never>;
  auth_trocar_senha: {
    atual: string;
    nova: string;
  };
  backup_fazer: Record<never, never>;
  backup_info: Record<never, never>;
  backup_pasta_extra: {
    pasta?: string | null;
  };
  backup_restaurar: {
    arquivo: string;
  };
  caixa_dia: {
    data: string;
  };
  caixa_movimento: {
    data: string;
    tipo: string;
    valor: number;
    descricao: string;
  };
  caixa_movimento_excluir: {
    id: number;
  };
  catalogo_categorias: Record<never, never>;
  catalogo_excluir: {
    id: number;
  };
  catalogo_listar: {
    f: EntradaFiltroCatalogo;
  };
  catalogo_por_codigo: {
    codigo: string;
  };
  catalogo_salvar: {
    x: EntradaItemIn;
  };
  cliente_excluir: {
    id: number;
  };
  cliente_obter: {
    id: number;
  };
  cliente_salvar: {
    x: EntradaCliente;
  };
  clientes_listar: {
    busca: string;
  };
  compra_cancelar: {
    id: number;
  };
  compra_enviar: {
    id: number;
  };
  compra_obter: {
    id: number;
  };
  compra_receber: {
    id: number;
    r: EntradaRecebimento;
  };
  compra_salvar: {
    p: EntradaCompraIn;
  };
  compras_listar: {
    status: string;
  };
  empresa_obter: Record<never, never>;
  empresa_salvar: {
    e: EntradaEmpresa;
  };
  equipamento_excluir: {
    id: number;
  };
  equipamento_salvar: {
    e: EntradaEquipamentoIn;
  };
  equipamento_ver_senha: {
    id: number;
  };
  equipamentos_listar: {
    clienteId?: number | null;
    busca: string;
  };
  estoque_ajustar: {
    catalogoId: number;
    qtd: number;
    motivo: string;
  };
  estoque_movimentos: {
    catalogoId?: number | null;
  };
  estoque_permitir_negativo: {
    sim: boolean;
  };
  estoque_resumo: Record<never, never>;
  estoque_sugestao_compra: Record<never, never>;
  forma_salvar: {
    f: EntradaForma;
  };
  formas_pagamento_listar: Record<never, never>;
  formas_todas: Record<never, never>;
  fornecedor_excluir: {
    id: number;
  };
  fornecedor_salvar: {
    f: EntradaFornecedor;
  };
  fornecedores_listar: {
    busca: string;
  };
  inventario_abrir: {
    observacao: string;
  };
  inventario_cancelar: {
    id: number;
  };
  inventario_contar: {
    id: number;
    contagens: EntradaContagem[];
  };
  inventario_fechar: {
    id: number;
  };
  inventario_obter: {
    id: number;
  };
  inventarios_listar: Record<never, never>;
  os_aprovar: {
    id: number;
  };
  os_atualizar: {
    id: number;
    d: EntradaDadosOs;
  };
  os_config_obter: Record<never, never>;
  os_config_salvar: {
    x: EntradaConfigOs;
  };
  os_criar: {
    n: EntradaNovaOs;
  };
  os_foto_adicionar: {
    osId: number;
    momento: string;
    dados: string;
    legenda: string;
  };
  os_foto_excluir: {
    id: number;
  };
  os_fotos: {
    id: number;
  };
  os_historico: {
    id: number;
  };
  os_item_excluir: {
    id: number;
  };
  os_item_salvar: {
    osId: number;
    x: EntradaOsItemIn;
  };
  os_listar: {
    f: EntradaFiltroOs;
  };
  os_mudar_status: {
    id: number;
    statusId: number;
  };
  os_obter: {
    id: number;
  };
  os_recebimento_adicionar: {
    osId: number;
    r: EntradaRecebimentoIn;
  };
  os_recebimento_excluir: {
    id: number;
  };
  os_recusar: {
    id: number;
    taxa: number;
    motivo: string;
  };
  os_tecnico_remover: {
    osId: number;
    usuarioId: number;
  };
  os_tecnico_salvar: {
    osId: number;
    t: EntradaTecnicoIn;
  };
  pagar_baixar: {
    id: number;
    formaId: number;
    data: string;
  };
  pagar_criar: {
    x: EntradaContaPagarIn;
  };
  pagar_estornar: {
    id: number;
  };
  pagar_excluir: {
    id: number;
  };
  pagar_listar: {
    f: EntradaFiltro;
  };
  painel: Record<never, never>;
  ping: Record<never, never>;
  receber_baixar: {
    id: number;
    formaId: number;
    data: string;
  };
  receber_listar: {
    f: EntradaFiltro;
  };
  rel_comissoes: {
    inicio: string;
    fim: string;
    usuarioId?: number | null;
  };
  rel_compras_fornecedor: {
    inicio: string;
    fim: string;
  };
  rel_faturamento: {
    inicio: string;
    fim: string;
  };
  rel_mais_vendidos: {
    inicio: string;
    fim: string;
  };
  rel_os_status: {
    inicio: string;
    fim: string;
  };
  rel_parados: {
    dias: number;
  };
  sistema_definir_modo: {
    modo: 'local' | 'servidor' | 'terminal';
  };
  sistema_estado: Record<never, never>;
  status_os_excluir: {
    id: number;
  };
  status_os_listar: Record<never, never>;
  status_os_salvar: {
    x: EntradaStatus;
  };
  textos_obter: Record<never, never>;
  textos_padrao: Record<never, never>;
  textos_salvar: {
    t: EntradaTextos;
  };
  tipo_equipamento_salvar: {
    t: EntradaTipoEquipamento;
  };
  tipos_equipamento_listar: Record<never, never>;
  usuario_salvar: {
    u: EntradaUsuarioIn;
  };
  usuarios_ativos: Record<never, never>;
  usuarios_listar: Record<never, never>;
  venda_cancelar: {
    id: number;
    motivo: string;
  };
  venda_finalizar: {
    v: EntradaVendaIn;
  };
  venda_obter: {
    id: number;
  };
  vendas_listar: {
    inicio: string;
    fim: string;
  };
}

/** Each command's argument keys, in the order the core reads them. */
export const chavesComandos = {
  auth_criar_admin: ['nome', 'login', 'senha'],
  auth_entrar: ['login', 'senha'],
  auth_recuperar: ['login', 'chave', 'nova'],
  auth_sair: [],
  auth_trocar_senha: ['atual', 'nova'],
  backup_fazer: [],
  backup_info: [],
  backup_pasta_extra: ['pasta'],
  backup_restaurar: ['arquivo'],
  caixa_dia: ['data'],
  caixa_movimento: ['data', 'tipo', 'valor', 'descricao'],
  caixa_movimento_excluir: ['id'],
  catalogo_categorias: [],
  catalogo_excluir: ['id'],
  catalogo_listar: ['f'],
  catalogo_por_codigo: ['codigo'],
  catalogo_salvar: ['x'],
  cliente_excluir: ['id'],
  cliente_obter: ['id'],
  cliente_salvar: ['x'],
  clientes_listar: ['busca'],
  compra_cancelar: ['id'],
  compra_enviar: ['id'],
  compra_obter: ['id'],
  compra_receber: ['id', 'r'],
  compra_salvar: ['p'],
  compras_listar: ['status'],
  empresa_obter: [],
  empresa_salvar: ['e'],
  equipamento_excluir: ['id'],
  equipamento_salvar: ['e'],
  equipamento_ver_senha: ['id'],
  equipamentos_listar: ['clienteId', 'busca'],
  estoque_ajustar: ['catalogoId', 'qtd', 'motivo'],
  estoque_movimentos: ['catalogoId'],
  estoque_permitir_negativo: ['sim'],
  estoque_resumo: [],
  estoque_sugestao_compra: [],
  forma_salvar: ['f'],
  formas_pagamento_listar: [],
  formas_todas: [],
  fornecedor_excluir: ['id'],
  fornecedor_salvar: ['f'],
  fornecedores_listar: ['busca'],
  inventario_abrir: ['observacao'],
  inventario_cancelar: ['id'],
  inventario_contar: ['id', 'contagens'],
  inventario_fechar: ['id'],
  inventario_obter: ['id'],
  inventarios_listar: [],
  os_aprovar: ['id'],
  os_atualizar: ['id', 'd'],
  os_config_obter: [],
  os_config_salvar: ['x'],
  os_criar: ['n'],
  os_foto_adicionar: ['osId', 'momento', 'dados', 'legenda'],
  os_foto_excluir: ['id'],
  os_fotos: ['id'],
  os_historico: ['id'],
  os_item_excluir: ['id'],
  os_item_salvar: ['osId', 'x'],
  os_listar: ['f'],
  os_mudar_status: ['id', 'statusId'],
  os_obter: ['id'],
  os_recebimento_adicionar: ['osId', 'r'],
  os_recebimento_excluir: ['id'],
  os_recusar: ['id', 'taxa', 'motivo'],
  os_tecnico_remover: ['osId', 'usuarioId'],
  os_tecnico_salvar: ['osId', 't'],
  pagar_baixar: ['id', 'formaId', 'data'],
  pagar_criar: ['x'],
  pagar_estornar: ['id'],
  pagar_excluir: ['id'],
  pagar_listar: ['f'],
  painel: [],
  ping: [],
  receber_baixar: ['id', 'formaId', 'data'],
  receber_listar: ['f'],
  rel_comissoes: ['inicio', 'fim', 'usuarioId'],
  rel_compras_fornecedor: ['inicio', 'fim'],
  rel_faturamento: ['inicio', 'fim'],
  rel_mais_vendidos: ['inicio', 'fim'],
  rel_os_status: ['inicio', 'fim'],
  rel_parados: ['dias'],
  sistema_definir_modo: ['modo'],
  sistema_estado: [],
  status_os_excluir: ['id'],
  status_os_listar: [],
  status_os_salvar: ['x'],
  textos_obter: [],
  textos_padrao: [],
  textos_salvar: ['t'],
  tipo_equipamento_salvar: ['t'],
  tipos_equipamento_listar: [],
  usuario_salvar: ['u'],
  usuarios_ativos: [],
  usuarios_listar: [],
  venda_cancelar: ['id', 'motivo'],
  venda_finalizar: ['v'],
  venda_obter: ['id'],
  vendas_listar: ['inicio', 'fim'],
} as const;

/** The commands that only read, as the command table marks them. */
export const leiturasComandos = [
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
] as const;

/**
 * The measures the program prints a document by (src/shell/documento_impresso.hpp): its papers,
 * the rule of a roll's length and that of a sheet's scale.
 */
export const medidasImpressao = {
  a4_altura_mm: 297,
  a4_margem_mm: 12,
  a4_altura_util_px: 1016.3338582677166,
  a4_escala_minima: 0.8,
  rolo_largura_mm: 80,
  rolo_margem_pt: 6,
  rolo_folga_pt: 0.25,
  rolo_altura_minima_mm: 20,
  rolo_altura_maxima_mm: 5000,
} as const;
