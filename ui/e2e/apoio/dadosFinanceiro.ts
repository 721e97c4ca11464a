// Seeding of the money screens' tests: clients, orders with their payments, sales and bills, all
// through the core's own commands.
import {execFileSync} from 'node:child_process';
import {mkdirSync} from 'node:fs';
import {join} from 'node:path';
import type {Page} from 'playwright-core';

import {type Ponte, TELAS} from './ambiente';

/** Today's date where the shop is (the harness and the page both run on São Paulo time). */
export function hojeLoja(): string {
  return new Intl.DateTimeFormat('en-CA', {timeZone: 'America/Sao_Paulo'}).format(new Date());
}

export function somarDias(data: string, n: number): string {
  const [a, m, d] = data.split('-').map(Number);
  const t = new Date(Date.UTC(a, m - 1, d + n));
  return t.toISOString().slice(0, 10);
}

/** day/month/year, as the screens show dates. */
export const br = (data: string) => data.split('-').reverse().join('/');

/** Money as the page writes it (with the no-break space of the currency format). */
export const reais = (centavos: number) =>
  new Intl.NumberFormat('pt-BR', {style: 'currency', currency: 'BRL'}).format(centavos / 100);

/** A text with every run of blanks (the currency's no-break one too) as one blank. */
export const plano = (t: string) => t.replace(/[ \u00a0]+/g, ' ');

export const FORMA = {dinheiro: 1, pix: 2, debito: 3, credito: 4} as const;

export async function criarCliente(ponte: Ponte, nome: string, whatsapp = ''): Promise<number> {
  return ponte.chamar('cliente_salvar', {
    x: {
      id: null,
      tipo: 'PF',
      nome,
      cpf_cnpj: '',
      telefone: '',
      whatsapp,
      email: '',
      endereco: '',
      observacoes: '',
    },
  });
}

/** An order for a client's new phone with one service line of `valor`. */
export async function criarOs(
  ponte: Ponte,
  clienteId: number,
  valor: number,
  servico = 'Troca de tela',
): Promise<number> {
  const equipamento = await ponte.chamar('equipamento_salvar', {
    e: {
      id: null,
      cliente_id: clienteId,
      tipo_id: null,
      marca: 'Moto',
      modelo: 'G8',
      serie_imei: '',
      senha: null,
      acessorios: '',
      observacoes: '',
    },
  });
  const os = await ponte.chamar('os_criar', {
    n: {
      cliente_id: clienteId,
      equipamento_id: equipamento,
      defeito_relatado: 'Tela quebrada',
      checklist_entrada: [],
      obs_entrada: '',
      prioridade: 'normal',
      previsao_entrega: null,
      tecnico_id: null,
      os_origem_id: null,
    },
  });
  await servicoNaOs(ponte, os, servico, valor);
  return os;
}

/** A service line of one unit, paying commission. */
export async function servicoNaOs(ponte: Ponte, osId: number, descricao: string, valor: number) {
  await ponte.chamar('os_item_salvar', {
    osId,
    x: {
      id: null,
      tipo: 'servico',
      catalogo_id: null,
      descricao,
      qtd: 1,
      valor_unit: valor,
      desconto: 0,
      comissionavel: true,
    },
  });
}

/** A payment on an order: paid now with a method, or on credit due on `vencimento`. */
export async function pagarOs(
  ponte: Ponte,
  osId: number,
  valor: number,
  forma: number | {vencimento: string},
): Promise<number> {
  const prazo = typeof forma === 'object';
  return ponte.chamar('os_recebimento_adicionar', {
    osId,
    r: {
      valor,
      forma_pagamento_id: prazo ? null : forma,
      a_prazo: prazo,
      vencimento: prazo ? forma.vencimento : null,
      observacao: '',
    },
  });
}

export async function entregarOs(ponte: Ponte, osId: number): Promise<void> {
  const status = await ponte.chamar('status_os_listar');
  const entregue = status.find((s) => s.papel === 'entregue')!;
  await ponte.chamar('os_mudar_status', {id: osId, statusId: entregue.id!});
}

/** A counter sale of one free-text line, paid as given. */
export async function vender(
  ponte: Ponte,
  valor: number,
  formaId: number,
  descricao = 'Película',
  clienteId: number | null = null,
): Promise<number> {
  return ponte.chamar('venda_finalizar', {
    v: {
      cliente_id: clienteId,
      itens: [{catalogo_id: null, descricao, qtd: 1, valor_unit: valor, desconto: 0}],
      desconto: 0,
      pagamentos: [{forma_pagamento_id: formaId, valor, a_prazo: false, vencimento: null}],
    },
  });
}

export async function mudarTaxa(ponte: Ponte, id: number, nome: string, taxa: number) {
  await ponte.chamar('forma_salvar', {f: {id, nome, taxa_pct: taxa, ativo: true}});
}

/**
 * Prints the page as the window would (print media, the page rule of the print area) into
 * build/telas/<nome>.pdf, turns its first page into <nome>.png to be looked at, and answers the
 * PDF's text (blanks as in `plano`) and page count.
 */
export async function imprimirPdf(
  pagina: Page,
  nome: string,
): Promise<{texto: string; paginas: number}> {
  mkdirSync(TELAS, {recursive: true});
  const pdf = join(TELAS, `${nome}.pdf`);
  await pagina.emulateMedia({media: 'print'});
  try {
    await pagina.pdf({path: pdf, preferCSSPageSize: true, printBackground: true});
  } finally {
    await pagina.emulateMedia({media: 'screen'});
  }
  execFileSync('pdftoppm', ['-png', '-r', '70', '-singlefile', pdf, join(TELAS, nome)]);
  const texto = execFileSync('pdftotext', ['-layout', pdf, '-'], {encoding: 'utf8'});
  return {texto: plano(texto), paginas: texto.split('\f').filter((p) => p.trim()).length};
}

export async function criarFornecedor(ponte: Ponte, nome: string): Promise<number> {
  return ponte.chamar('fornecedor_salvar', {
    f: {
      id: null,
      nome,
      cnpj_cpf: '',
      telefone: '',
      whatsapp: '',
      email: '',
      contato: '',
      observacoes: '',
    },
  });
}
