// Orders and a company for the tests of the print and message modules.
import type {Empresa, OsDetalhe, OsItem} from '../../ponte';
import {empresaVazia} from './empresa';

export function itemDeTeste(descricao: string, qtd: number, valor: number, desconto = 0): OsItem {
  return {
    id: 1,
    catalogo_id: null,
    tipo: 'servico',
    descricao,
    qtd,
    valor_unit: valor,
    desconto,
    total: qtd * valor - desconto,
    comissionavel: true,
    estoque: null,
  };
}

export function osDeTeste(m: Partial<OsDetalhe> = {}): OsDetalhe {
  return {
    id: 7,
    numero: 42,
    status: {
      id: 1,
      nome: 'Aberta',
      cor: '#2563eb',
      ordem: 1,
      papel: 'aberta',
      finaliza: false,
      qtd_os: 1,
    },
    prioridade: 'normal',
    criado_em: '2026-03-04 09:15:00',
    criado_por_nome: 'Ana',
    atualizado_em: '2026-03-04 09:15:00',
    previsao_entrega: null,
    data_entrega: null,
    defeito_relatado: 'Não liga',
    obs_entrada: '',
    checklist_entrada: [],
    diagnostico: '',
    laudo: '',
    numero_nota: '',
    itens: [],
    tecnicos: [],
    recebimentos: [],
    subtotal: 0,
    desconto: 0,
    total: 0,
    pago: 0,
    a_receber: 0,
    falta: 0,
    taxa_diagnostico: 0,
    garantia_dias: 90,
    garantia_ate: null,
    aprovado_em: null,
    recusado_em: null,
    motivo_recusa: '',
    finalizada: false,
    os_origem_id: null,
    os_origem_numero: null,
    cliente: {
      id: 3,
      tipo: 'PF',
      nome: 'Maria da Silva',
      cpf_cnpj: '',
      telefone: '',
      whatsapp: '',
      email: '',
      endereco: '',
      observacoes: '',
      criado_em: '',
      equipamentos: 1,
    },
    equipamento: {
      id: 5,
      cliente_id: 3,
      cliente_nome: 'Maria da Silva',
      tipo_id: 1,
      tipo_nome: 'Celular',
      marca: 'Samsung',
      modelo: 'A52',
      serie_imei: '',
      tem_senha: false,
      acessorios: '',
      observacoes: '',
      criado_em: '2026-03-04 09:00:00',
    },
    ...m,
  };
}

export function empresaDeTeste(m: Partial<Empresa> = {}): Empresa {
  return {...empresaVazia(), ...m};
}
