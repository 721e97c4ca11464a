// A shop as it looks after months of use: long names everywhere, an order of twelve lines with two
// technicians and a payment, more orders in every state, sales, bills, a purchase and a busy cash
// day. The screens' layout is judged against it.
import type {Prioridade} from '../../src/ponte';
import type {Ponte} from './ambiente';
import {
  FORMA,
  criarFornecedor,
  entregarOs,
  hojeLoja,
  pagarOs,
  servicoNaOs,
  somarDias,
  vender,
} from './dadosFinanceiro';

/** The texts the screens must draw whole (each one token) or fit (long names). */
export const LOJA = {
  empresa: 'Assistência Técnica Eletrônica Santa Terezinha do Vale Ltda.',
  cnpj: '11.222.333/0001-81',
  cliente: 'Maria Aparecida dos Santos Figueiredo de Albuquerque',
  cpf: '529.982.247-25',
  telefone: '(11) 98765-4321',
  imei: '354123456789012',
  tecnico: 'Francisco Cristóvão Bittencourt de Magalhães',
  tecnica: 'Ana Beatriz Nogueira Vasconcelos',
  produto: 'Película de vidro 3D',
  fornecedor: 'Distribuidora Nacional de Peças e Acessórios para Celulares',
  /** A usual client and device, those of the delivered order. */
  clienteComum: 'João Pedro Carvalho',
  aparelhoComum: 'Samsung Galaxy A54 5G',
  /** Names of a real shop that every list shows whole beside its numbers, at both sizes. */
  nomesReais: {
    cliente: 'Rosângela Aparecida Vasconcelos',
    aparelho: 'Motorola Moto G84 5G',
    produto: 'Bateria Moto G84 5000 mAh',
  },
} as const;

export interface LojaCheia {
  /** The order of twelve lines. */
  os: number;
  numero: string;
  clienteId: number;
  /** The open order of the real names, with its technician and its battery. */
  osNomesReais: number;
}

/** The other clients, each with the device of its order (the first one's order is delivered). */
const CLIENTES: [string, string, string][] = [
  [LOJA.clienteComum, 'Samsung', 'Galaxy A54 5G'],
  ['Oficina Mecânica e Autoelétrica Irmãos Rodrigues', 'Motorola', 'Moto G84 5G'],
  ['Luíza Helena Martins Cavalcanti', 'Apple', 'iPhone 13'],
  ['Colégio Estadual Professor Doutor Armando de Oliveira', 'Lenovo', 'Tab M10 Plus 3ª geração'],
];

const PECAS: [string, number, number][] = [
  [LOJA.produto, 4990, 40],
  ['Tela frontal com touch para Galaxy A52 original', 32000, 6],
  ['Bateria de alta capacidade 5000 mAh', 12900, 12],
  ['Conector de carga USB-C com flex', 4500, 20],
  ['Capa anti-impacto transparente', 3990, 30],
];

const SERVICOS: [string, number][] = [
  ['Troca de tela frontal com adesivo vedante', 15000],
  ['Diagnóstico completo da placa', 8000],
  ['Limpeza química por oxidação', 12000],
  ['Reballing do processador', 28000],
  ['Troca do conector de carga', 9000],
  ['Atualização e backup do sistema', 6000],
  ['Aplicação da película', 1500],
];

async function cliente(
  ponte: Ponte,
  nome: string,
  doc = '',
  fone = '',
  whatsapp = fone,
): Promise<number> {
  return ponte.chamar('cliente_salvar', {
    x: {
      id: null,
      tipo: doc.length > 14 ? 'PJ' : 'PF',
      nome,
      cpf_cnpj: doc,
      telefone: fone,
      whatsapp,
      email: 'contato@exemplo.com.br',
      endereco: 'Avenida Presidente Juscelino Kubitschek de Oliveira, 1500, apto 142',
      observacoes: '',
    },
  });
}

async function aparelho(
  ponte: Ponte,
  clienteId: number,
  marca: string,
  modelo: string,
  imei = '',
): Promise<number> {
  return ponte.chamar('equipamento_salvar', {
    e: {
      id: null,
      cliente_id: clienteId,
      tipo_id: 1,
      marca,
      modelo,
      serie_imei: imei,
      senha: '1234',
      acessorios: 'carregador, capa e cabo',
      observacoes: '',
    },
  });
}

async function ordem(
  ponte: Ponte,
  clienteId: number,
  equipamentoId: number,
  extra: {prioridade?: Prioridade; previsao?: string | null; tecnico?: number | null} = {},
): Promise<number> {
  return ponte.chamar('os_criar', {
    n: {
      cliente_id: clienteId,
      equipamento_id: equipamentoId,
      defeito_relatado:
        'Caiu no chão, a tela ficou preta e o aparelho esquenta muito perto do conector de carga',
      checklist_entrada: [
        {item: 'Liga', resp: 'sim'},
        {item: 'Tela', resp: 'não'},
      ],
      obs_entrada: 'Riscos na tampa traseira e uma trinca no canto superior da moldura',
      prioridade: extra.prioridade ?? 'normal',
      previsao_entrega: extra.previsao ?? null,
      tecnico_id: extra.tecnico ?? null,
      os_origem_id: null,
    },
  });
}

const tecnicoNaOs = (ponte: Ponte, osId: number, usuario_id: number, pct: number) =>
  ponte.chamar('os_tecnico_salvar', {
    osId,
    t: {usuario_id, comissao_tipo: 'pct', comissao_pct: pct, comissao_fixo: 0},
  });

/** Seeds the shop on a harness whose first-run steps are not done yet. */
export async function semearLojaCheia(ponte: Ponte): Promise<LojaCheia> {
  await ponte.primeiroUso();
  await ponte.chamar('empresa_salvar', {
    e: {
      nome_fantasia: LOJA.empresa,
      razao_social: LOJA.empresa,
      cnpj_cpf: LOJA.cnpj,
      telefone: LOJA.telefone,
      whatsapp: LOJA.telefone,
      email: 'atendimento@santaterezinha.com.br',
      cep: '01310-100',
      logradouro: 'Avenida Paulista',
      numero: '1578',
      bairro: 'Bela Vista',
      cidade: 'São Paulo',
      uf: 'SP',
    },
  });
  const hoje = hojeLoja();
  const francisco = await ponte.criarUsuario(LOJA.tecnico, 'francisco', 'tecnico');
  const ana = await ponte.criarUsuario(LOJA.tecnica, 'anab', 'tecnico');
  await ponte.criarUsuario('Roberta Cristina Albuquerque Lins', 'roberta', 'atendente');

  const pecas: number[] = [];
  for (const [nome, preco, estoque] of PECAS) {
    pecas.push(
      await ponte.chamar('catalogo_salvar', {
        x: {
          id: null,
          tipo: 'produto',
          nome,
          codigo_barras: `789${String(pecas.length + 1).padStart(10, '0')}`,
          categoria: 'Peças e acessórios de reposição',
          unidade: 'UN',
          preco,
          custo_medio: Math.round(preco / 2),
          estoque_minimo: 8,
          controla_estoque: true,
          comissionavel: false,
          ativo: true,
          estoque_inicial: estoque,
        },
      }),
    );
  }

  const maria = await cliente(ponte, LOJA.cliente, LOJA.cpf, LOJA.telefone);
  const celular = await aparelho(ponte, maria, 'Samsung', 'Galaxy A52 5G 128 GB Preto', LOJA.imei);
  const os = await ordem(ponte, maria, celular, {
    prioridade: 'urgente',
    previsao: somarDias(hoje, 3),
    tecnico: francisco,
  });
  await tecnicoNaOs(ponte, os, ana, 12.5);
  // Twelve lines: the seven services and five parts of the catalogue.
  for (const [descricao, valor] of SERVICOS) await servicoNaOs(ponte, os, descricao, valor);
  for (const [i, id] of pecas.entries()) {
    await ponte.chamar('os_item_salvar', {
      osId: os,
      x: {
        id: null,
        tipo: 'peca',
        catalogo_id: id,
        descricao: PECAS[i][0],
        qtd: i === 0 ? 2 : 1,
        valor_unit: PECAS[i][1],
        desconto: i === 1 ? 2000 : 0,
        comissionavel: false,
      },
    });
  }
  await ponte.chamar('os_recebimento_adicionar', {
    osId: os,
    r: {
      valor: 20000,
      forma_pagamento_id: FORMA.pix,
      a_prazo: false,
      vencimento: null,
      observacao: 'Sinal',
    },
  });
  await ponte.chamar('os_recebimento_adicionar', {
    osId: os,
    r: {
      valor: 15000,
      forma_pagamento_id: null,
      a_prazo: true,
      vencimento: somarDias(hoje, 30),
      observacao: '',
    },
  });

  // More orders, one per client, in a few states and priorities.
  for (const [i, [nome, marca, modelo]] of CLIENTES.entries()) {
    const c = await cliente(ponte, nome, '', '(21) 3344-556' + i);
    const e = await aparelho(ponte, c, marca, modelo, `86012345678901${i}`);
    const o = await ordem(ponte, c, e, {
      prioridade: (['alta', 'normal', 'baixa', 'normal'] as const)[i],
      previsao: somarDias(hoje, i - 2),
      tecnico: i % 2 ? ana : francisco,
    });
    await servicoNaOs(ponte, o, ...SERVICOS[i]);
    // The first one paid and delivered, so that the commissions have a line.
    if (i === 0) {
      await pagarOs(ponte, o, SERVICOS[i][1], FORMA.dinheiro);
      await entregarOs(ponte, o);
    }
  }

  // A client of two telephones with the device and the order of the real names.
  const rosangela = await cliente(
    ponte,
    LOJA.nomesReais.cliente,
    '390.533.447-05',
    '(48) 99812-3456',
    '(48) 98434-7788',
  );
  const moto = await aparelho(ponte, rosangela, 'Motorola', 'Moto G84 5G', '352099001761481');
  const bateria = await ponte.chamar('catalogo_salvar', {
    x: {
      id: null,
      tipo: 'produto',
      nome: LOJA.nomesReais.produto,
      codigo_barras: '7891234567895',
      categoria: 'Baterias',
      unidade: 'UN',
      preco: 15900,
      custo_medio: 7950,
      estoque_minimo: 2,
      controla_estoque: true,
      comissionavel: false,
      ativo: true,
      estoque_inicial: 9,
    },
  });
  const daRosangela = await ordem(ponte, rosangela, moto, {previsao: somarDias(hoje, 5)});
  await tecnicoNaOs(ponte, daRosangela, ana, 10);
  await ponte.chamar('os_item_salvar', {
    osId: daRosangela,
    x: {
      id: null,
      tipo: 'peca',
      catalogo_id: bateria,
      descricao: LOJA.nomesReais.produto,
      qtd: 1,
      valor_unit: 15900,
      desconto: 0,
      comissionavel: false,
    },
  });
  await vender(ponte, 15900, FORMA.pix, LOJA.nomesReais.produto, rosangela);

  for (const forma of [FORMA.dinheiro, FORMA.pix, FORMA.credito]) {
    await vender(ponte, 4990, forma, LOJA.produto, maria);
  }
  await ponte.chamar('caixa_movimento', {
    data: hoje,
    tipo: 'suprimento',
    valor: 20000,
    descricao: 'Troco inicial trazido do cofre da loja pela gerente no começo do dia',
  });
  await ponte.chamar('caixa_movimento', {
    data: hoje,
    tipo: 'sangria',
    valor: 5000,
    descricao: 'Pagamento do motoboy que levou o aparelho consertado até o cliente',
  });
  const fornecedor = await criarFornecedor(ponte, LOJA.fornecedor);
  await ponte.chamar('pagar_criar', {
    x: {
      descricao: 'Aluguel da sala comercial e condomínio do edifício',
      categoria: 'Despesas fixas do ponto comercial',
      fornecedor_id: fornecedor,
      valor: 360000,
      parcelas: 3,
      primeiro_vencimento: somarDias(hoje, -5),
      observacao: '',
    },
  });
  await ponte.chamar('compra_salvar', {
    p: {
      id: null,
      fornecedor_id: fornecedor,
      previsao: somarDias(hoje, 7),
      frete: 2500,
      desconto: 0,
      observacoes: 'Entregar no período da tarde',
      itens: pecas.map((id) => ({catalogo_id: id, qtd_pedida: 10, custo_unit: 2000})),
    },
  });
  const numero = (await ponte.chamar('os_obter', {id: os})).numero;
  return {
    os,
    numero: String(numero).padStart(6, '0'),
    clienteId: maria,
    osNomesReais: daRosangela,
  };
}
