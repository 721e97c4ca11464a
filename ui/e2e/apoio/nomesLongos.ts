// A shop of long names in the lists of purchases, suppliers, sales and reports: suppliers and
// clients of 40 to 60 characters, products and services of 28 to 32, values of R$ 10.000,00 and
// more, over the busy shop of lojaCheia. The lists beside their numbers are judged against it.
import {execFileSync} from 'node:child_process';
import {join} from 'node:path';

import type {Locator, Page} from 'playwright-core';

import {type Ponte, fotografar} from './ambiente';
import {
  FORMA,
  criarFornecedor,
  criarOs,
  entregarOs,
  hojeLoja,
  pagarOs,
  somarDias,
} from './dadosFinanceiro';
import {LOJA, type LojaCheia, semearLojaCheia} from './lojaCheia';
import {
  ESCALA,
  TAMANHOS,
  type TextoCortado,
  esperarCalma,
  falhasDeLeiaute,
  falhasDeNomes,
  faltasAoCrescer,
  faltasDeInteiros,
  lerCortes,
  vigiarPedidos,
} from './medidas';
import {ModeloEntrada} from '../modelos/ModeloEntrada';
import type {ModeloPrincipal} from '../modelos/ModeloPrincipal';

export const LONGOS = {
  fornecedores: [
    LOJA.fornecedor,
    'Comercial Importadora de Componentes Eletrônicos Ltda.',
    'Atacado Brasileiro de Telas e Baterias Originais',
    'Irmãos Figueiredo Peças para Informática e Celulares',
  ],
  clientes: [
    LOJA.cliente,
    'Sebastião Cristóvão Bittencourt de Magalhães Neto',
    'Cooperativa dos Produtores Rurais do Vale do Itajaí',
  ],
  produtos: [
    'Tela OLED Galaxy S23 com aro',
    'Bateria iPhone 13 Pro original',
    'Placa de carga Moto G84 5G USB-C',
    'Câmera traseira 50 MP Redmi 12',
  ],
  servicos: ['Troca de tela com mão de obra', 'Recuperação de placa oxidada'],
  /** Companies with no e-mail: the list's e-mail column of "—" beside them. */
  empresas: ['Escritório Contábil Guimarães & Filhos Ltda.', 'Padaria e Confeitaria Pão de Açúcar'],
  /** An administrator of a long name, and the seller of the long clients' sales, whose two words
   * take two lines beside them in a narrow window. */
  usuarios: ['Maria da Conceição Albuquerque Lima', 'Severino Ângelo'],
  /** R$ 10.000,00: a purchase's unit cost, a sale's and a service's value. */
  valor: 1_000_000,
} as const;

export interface NomesLongos extends LojaCheia {
  /** The purchase orders, in the order they were made. */
  compras: number[];
}

/** A draft purchase order of one product from a supplier; answers its id. */
export function pedirCompra(
  ponte: Ponte,
  fornecedor: number,
  catalogo: number,
  qtd: number,
  custo: number,
): Promise<number> {
  return ponte.chamar('compra_salvar', {
    p: {
      id: null,
      fornecedor_id: fornecedor,
      previsao: null,
      frete: 0,
      desconto: 0,
      observacoes: '',
      itens: [{catalogo_id: catalogo, qtd_pedida: qtd, custo_unit: custo}],
    },
  });
}

/** Moves an order's last change back by some days, as if nobody had touched it since. */
export function envelhecer(ponte: Ponte, osId: number, dias: number): void {
  execFileSync('sqlite3', [
    '-cmd',
    '.timeout 5000',
    join(ponte.dados, 'Zantu OS', 'zevuruz.db'),
    `UPDATE ordens_servico SET atualizado_em = datetime('now', 'localtime', '-${dias} days') ` +
      `WHERE id = ${Number(osId)}`,
  ]);
}

/** Seeds lojaCheia and the long names on a harness whose first-run steps are not done yet. */
export async function semearNomesLongos(ponte: Ponte): Promise<NomesLongos> {
  const loja = await semearLojaCheia(ponte);
  const hoje = hojeLoja();
  const existentes = await ponte.chamar('fornecedores_listar', {busca: ''});
  const fornecedores: number[] = [];
  for (const [i, nome] of LONGOS.fornecedores.entries()) {
    const ja = existentes.find((f) => f.nome === nome);
    if (ja) {
      fornecedores.push(ja.id!);
      continue;
    }
    fornecedores.push(
      i % 2
        ? await ponte.chamar('fornecedor_salvar', {
            f: {
              id: null,
              nome,
              cnpj_cpf: i === 1 ? '11.444.777/0001-61' : '11.222.333/0001-81',
              telefone: `(11) 3456-789${i}`,
              whatsapp: `(11) 98765-432${i}`,
              email: `vendas.atacado${i}@importadoracomponentes.com.br`,
              contato: 'Márcia Regina Albuquerque de Souza',
              observacoes: '',
            },
          })
        : await criarFornecedor(ponte, nome),
    );
  }
  const produtos: number[] = [];
  for (const [i, nome] of LONGOS.produtos.entries()) {
    produtos.push(
      await ponte.chamar('catalogo_salvar', {
        x: {
          id: null,
          tipo: 'produto',
          nome,
          codigo_barras: `78955500000${i}`,
          categoria: 'Peças originais de reposição',
          unidade: 'UN',
          preco: 1_250_000,
          custo_medio: LONGOS.valor,
          estoque_minimo: 5,
          controla_estoque: true,
          comissionavel: false,
          ativo: true,
          estoque_inicial: i + 1,
        },
      }),
    );
  }
  const compras: number[] = [];
  for (const [i, fornecedor] of fornecedores.entries()) {
    const id = await ponte.chamar('compra_salvar', {
      p: {
        id: null,
        fornecedor_id: fornecedor,
        previsao: somarDias(hoje, 10 + i),
        frete: 12_500,
        desconto: 0,
        observacoes: '',
        itens: produtos.map((p, n) => ({
          catalogo_id: p,
          qtd_pedida: 1 + ((n + i) % 3) * 5,
          custo_unit: LONGOS.valor,
        })),
      },
    });
    compras.push(id);
    if (i === 0) continue;
    await ponte.chamar('compra_enviar', {id});
    if (i >= 2) {
      // One received in part, one whole, with the supplier's invoice.
      const pedido = await ponte.chamar('compra_obter', {id});
      await ponte.chamar('compra_receber', {
        id,
        r: {
          itens: pedido.itens.map((it) => [it.id!, i === 2 ? 1 : it.qtd_pedida]),
          numero_nota: `000.123.45${i}`,
          data: hoje,
          conta: null,
        },
      });
    }
  }
  // Sales of R$ 10.000,00 to the long clients, of the long products and services.
  const clientes: number[] = [];
  const todos = await ponte.chamar('clientes_listar', {busca: ''});
  for (const nome of LONGOS.clientes) {
    const ja = todos.find((c) => c.nome === nome);
    clientes.push(
      ja
        ? ja.id!
        : await ponte.chamar('cliente_salvar', {
            x: {
              id: null,
              tipo: 'PF',
              nome,
              cpf_cnpj: '',
              telefone: '(47) 99123-4567',
              whatsapp: '',
              email: '',
              endereco: '',
              observacoes: '',
            },
          }),
    );
  }
  for (const [i, nome] of LONGOS.empresas.entries()) {
    await ponte.chamar('cliente_salvar', {
      x: {
        id: null,
        tipo: 'PJ',
        nome,
        cpf_cnpj: i === 0 ? '11.444.777/0001-61' : '',
        telefone: `(81) 3222-111${i}`,
        whatsapp: `(81) 99876-543${i}`,
        email: '',
        endereco: '',
        observacoes: '',
      },
    });
  }
  const [maria, severino] = LONGOS.usuarios;
  await ponte.criarUsuario(maria, 'maria', 'administrador');
  await ponte.criarUsuario(severino, 'severino', 'atendente');
  // The sales of the long clients made by the long seller.
  await ponte.chamar('auth_entrar', {login: 'severino', senha: 'senha123'});
  for (const [i, cliente] of clientes.entries()) {
    const descricao = [...LONGOS.servicos, ...LONGOS.produtos][i];
    await ponte.chamar('venda_finalizar', {
      v: {
        cliente_id: cliente,
        itens: [
          {
            catalogo_id: null,
            descricao,
            qtd: 1 + i,
            valor_unit: LONGOS.valor,
            desconto: 0,
          },
        ],
        desconto: 0,
        pagamentos: [
          {
            forma_pagamento_id: [FORMA.credito, FORMA.pix, FORMA.debito][i],
            valor: LONGOS.valor * (1 + i),
            a_prazo: false,
            vencimento: null,
          },
        ],
      },
    });
  }
  await ponte.chamar('auth_entrar', {login: 'admin', senha: 'admin123'});
  // An order of a long client left untouched for three weeks, and one delivered with the long
  // services.
  for (const [i, servico] of LONGOS.servicos.entries()) {
    const os = await criarOs(ponte, clientes[2 - i], LONGOS.valor, servico);
    if (i === 0) {
      envelhecer(ponte, os, 21);
    } else {
      await pagarOs(ponte, os, LONGOS.valor, FORMA.dinheiro);
      await entregarOs(ponte, os);
    }
  }
  // The whole shop's orders stalled too, so that the report lists every long name.
  envelhecer(ponte, loja.os, 18);
  envelhecer(ponte, loja.osNomesReais, 16);
  return {...loja, compras};
}

/** The long names seeded and an administrator in (by default the first), at the window's smallest
 * size. */
export async function entrarComNomesLongos(
  ponte: Ponte,
  pagina: Page,
  login = 'admin',
  senha = 'admin123',
): Promise<ModeloPrincipal> {
  await semearNomesLongos(ponte);
  await pagina.setViewportSize(TAMANHOS[0]);
  vigiarPedidos(pagina);
  return (await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')).entrar(login, senha);
}

/**
 * What a list shows of its names at the window's smallest size and then at its opening size
 * (`abrir` brings the list up, once), and with `escalado` also at its opening size on a desktop
 * scaled to 125 %: each of `inteiros` is in a `Corte` of the columns `colunas` (1-based), whole at
 * every size; no name shows less at the larger size; the layout and names rules of every table
 * hold (medidas.ts). Answers each fault as a text; the screenshots are left in build/telas as
 * nomes-<vista>-<size>.png.
 */
export async function medirNomes(
  pagina: Page,
  vista: string,
  tabela: string,
  colunas: number[],
  inteiros: readonly string[],
  abrir: () => Promise<void>,
  dentro: () => Page | Locator = () => pagina,
  escalado = false,
): Promise<string[]> {
  const falhas: string[] = [];
  const vistos: TextoCortado[][] = [];
  const tamanhos = [...TAMANHOS, ...(escalado ? [{...TAMANHOS[1], escala: ESCALA}] : [])];
  // The page's own DevTools session, for the screen's scale (the one that sizes the page stays).
  const sessao = escalado ? await pagina.context().newCDPSession(pagina) : null;
  for (const tamanho of tamanhos) {
    const escala = 'escala' in tamanho ? tamanho.escala : 1;
    await pagina.setViewportSize({width: tamanho.width, height: tamanho.height});
    if (escala !== 1) {
      await sessao!.send('Emulation.setDeviceMetricsOverride', {
        width: tamanho.width,
        height: tamanho.height,
        deviceScaleFactor: escala,
        mobile: false,
      });
      const razao = await pagina.evaluate(() => devicePixelRatio);
      if (razao !== escala) falhas.push(`${vista}: a escala da tela ficou em ${razao}`);
    }
    if (!vistos.length) await abrir();
    const t = dentro().getByRole('table', {name: tabela, exact: true});
    await t.locator('tbody tr').first().waitFor();
    await esperarCalma(pagina);
    const medida = `${tamanho.width} × ${tamanho.height}${escala === 1 ? '' : ` em escala ${escala}`}`;
    await fotografar(
      pagina,
      `nomes-${vista}-${tamanho.width}x${tamanho.height}${escala === 1 ? '' : `-${escala}`}`,
    );
    for (const f of [...(await falhasDeLeiaute(pagina)), ...(await falhasDeNomes(pagina, []))]) {
      falhas.push(`${vista} em ${medida}: ${f}`);
    }
    const seletor = colunas.map((c) => `tbody td:nth-child(${c}) .corte`).join(', ');
    const cortes = await lerCortes(t.locator(seletor));
    vistos.push(cortes);
    falhas.push(...faltasDeInteiros(vista, medida, cortes, inteiros));
  }
  if (sessao) {
    await sessao.send('Emulation.clearDeviceMetricsOverride');
    await sessao.detach();
    await pagina.setViewportSize(TAMANHOS[1]);
  }
  falhas.push(...faltasAoCrescer(vista, vistos[0], vistos[1]));
  return falhas;
}
