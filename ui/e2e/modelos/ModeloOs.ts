import {execFileSync} from 'node:child_process';
import {join} from 'node:path';
import type {Locator, Page} from 'playwright-core';

import type {Prioridade} from '../../src/ponte';
import type {Ponte} from '../apoio/ambiente';
import type {ModeloPrincipal} from './ModeloPrincipal';
import {ModeloTela} from './ModeloTela';

export interface OsSemeada {
  id: number;
  numero: string;
}

export interface DadosOs {
  cliente: string;
  telefone?: string;
  modelo?: string;
  defeito?: string;
  prioridade?: Prioridade;
  previsao?: string | null;
  tecnicoId?: number | null;
}

/** A client, his device and an order for it, through the core as the counter would make them. */
export async function semearOs(ponte: Ponte, d: DadosOs): Promise<OsSemeada> {
  const clienteId = await ponte.chamar('cliente_salvar', {
    x: {id: null, tipo: 'PF', nome: d.cliente, telefone: d.telefone ?? ''},
  });
  const equipamentoId = await ponte.chamar('equipamento_salvar', {
    e: {
      id: null,
      cliente_id: clienteId,
      tipo_id: null,
      marca: 'Samsung',
      modelo: d.modelo ?? 'Galaxy A52',
      serie_imei: '',
      senha: null,
      acessorios: '',
      observacoes: '',
    },
  });
  const id = await ponte.chamar('os_criar', {
    n: {
      cliente_id: clienteId,
      equipamento_id: equipamentoId,
      defeito_relatado: d.defeito ?? 'Não liga',
      checklist_entrada: [],
      obs_entrada: '',
      prioridade: d.prioridade ?? 'normal',
      previsao_entrega: d.previsao ?? null,
      tecnico_id: d.tecnicoId ?? null,
      os_origem_id: null,
    },
  });
  const os = await ponte.chamar('os_obter', {id});
  return {id, numero: String(os.numero).padStart(6, '0')};
}

/** Yesterday's local date text. */
export function ontem(): string {
  const d = new Date();
  d.setDate(d.getDate() - 1);
  const dois = (n: number) => String(n).padStart(2, '0');
  return `${d.getFullYear()}-${dois(d.getMonth() + 1)}-${dois(d.getDate())}`;
}

/** A service line of `valor` centavos on an order. */
export async function semearServico(ponte: Ponte, osId: number, valor: number): Promise<void> {
  await ponte.chamar('os_item_salvar', {
    osId,
    x: {
      id: null,
      tipo: 'servico',
      catalogo_id: null,
      descricao: 'Serviço',
      qtd: 1,
      valor_unit: valor,
      desconto: 0,
      comissionavel: true,
    },
  });
}

/** A statement run straight on the harness's database (for states no command makes now). */
export function sql(ponte: Ponte, comando: string): void {
  execFileSync(
    'sqlite3',
    ['-cmd', '.timeout 5000', join(ponte.dados, 'Zantu OS', 'zevuruz.db'), comando],
    {
      env: {...process.env, TZ: 'America/Sao_Paulo'},
    },
  );
}

/** Moves an order's delivery date `dias` days back on the local clock, as if delivered then. */
export function entregueHa(ponte: Ponte, id: number, dias: number): void {
  sql(
    ponte,
    `UPDATE ordens_servico SET data_entrega = date('now', 'localtime', '-${dias} days') WHERE id = ${id}`,
  );
}

/** The page of all service orders: its filters, its table and its board. */
export class ModeloOs extends ModeloTela {
  static async abrir(principal: ModeloPrincipal): Promise<ModeloOs> {
    await principal.ir('Ordens de serviço');
    const m = new ModeloOs(principal.pagina);
    await m.titulo('Ordens de serviço').waitFor();
    return m;
  }

  constructor(pagina: Page) {
    super(pagina, pagina.locator('.conteudo'));
  }

  get busca(): Locator {
    return this.raiz.getByPlaceholder('Nº, cliente, telefone, IMEI...');
  }

  /** Types the search and applies it at once. */
  async buscar(texto: string): Promise<void> {
    await this.busca.fill(texto);
    await this.busca.press('Enter');
  }

  get soEmAndamento(): Locator {
    return this.raiz.getByRole('checkbox', {name: 'Só em andamento'});
  }

  aba(nome: 'Lista' | 'Quadro'): Locator {
    return this.raiz.getByRole('tab', {name: nome, exact: true});
  }

  get tabela(): Locator {
    return this.raiz.getByRole('table', {name: 'Ordens de serviço'});
  }

  /** The table's rows as they read, cells joined by " | " (empty while it shows a message). */
  async linhas(): Promise<string[]> {
    return this.tabela
      .locator('tbody tr')
      .evaluateAll((trs) =>
        trs.map((tr) =>
          [...tr.querySelectorAll('td')]
            .map((td) => (td as HTMLElement).innerText.trim())
            .join(' | '),
        ),
      );
  }

  /** The numbers the table lists, in its order; [] when it says there are none. */
  async numeros(): Promise<string[]> {
    await this.tabela
      .or(this.raiz.getByText(/^Nenhuma OS( em andamento)? encontrada\.$/))
      .first()
      .waitFor();
    return this.tabela.locator('tbody tr td:first-child b').allTextContents();
  }

  coluna(nome: string): Locator {
    return this.raiz.getByRole('region', {name: nome, exact: true});
  }

  cartao(numero: string): Locator {
    return this.raiz.getByRole('button', {name: `OS ${numero}`, exact: true});
  }

  /** The board's columns as name and number of cards. */
  async colunas(): Promise<string[]> {
    return this.raiz
      .locator('.coluna-topo')
      .evaluateAll((cs) => cs.map((c) => (c as HTMLElement).innerText.replace(/\s+/g, ' ').trim()));
  }

  /** The cards of a column, by number. */
  async cartoesDe(coluna: string): Promise<string[]> {
    return this.coluna(coluna).locator('.cartao-os b').allTextContents();
  }

  async arrastar(numero: string, coluna: string): Promise<void> {
    await this.cartao(numero).dragTo(this.coluna(coluna));
  }
}
