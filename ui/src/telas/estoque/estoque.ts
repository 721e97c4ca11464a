// The stock screens' rules that need no core: labels, the margin hint, balance values and counting.
import {contagem} from '../../formatos';
import type {
  Contagem,
  Id,
  ItemCatalogo,
  ItemCatalogoIn,
  ItemInventario,
  TipoItem,
} from '../../ponte';

export const ROTULO_MOVIMENTO: Record<string, string> = {
  entrada: 'Entrada',
  saida: 'Saída',
  reserva: 'Reserva',
  liberacao: 'Liberação',
  ajuste: 'Ajuste',
  devolucao: 'Devolução',
};

export const ROTULO_ORIGEM: Record<string, string> = {
  os: 'OS',
  venda: 'Venda',
  compra: 'Compra',
  ajuste: 'Ajuste manual',
  inventario: 'Inventário',
};

/** A movement's origin as read: its label, and its number when it has one. */
export function origemMovimento(origem: string, origemId: Id | null): string {
  const rotulo = ROTULO_ORIGEM[origem] ?? origem;
  return origemId !== null && origemId !== undefined ? `${rotulo} nº ${origemId}` : rotulo;
}

/** A new item as the dialog starts it. */
export function itemNovo(tipo: TipoItem): ItemCatalogoIn {
  const produto = tipo === 'produto';
  return {
    id: null,
    tipo,
    nome: '',
    codigo_barras: '',
    categoria: '',
    unidade: 'UN',
    preco: 0,
    custo_medio: 0,
    estoque_minimo: 0,
    controla_estoque: produto,
    comissionavel: !produto,
    ativo: true,
    estoque_inicial: 0,
  };
}

/** A listed item opened for editing: its stock keys travel along, the core reads the 13 fields. */
export type ItemEditado = ItemCatalogoIn & Partial<Pick<ItemCatalogo, 'fisico'>>;

export function itemAberto(item: ItemCatalogo): ItemEditado {
  return {...item, estoque_inicial: 0};
}

/** Whole percent of the price that is margin over the cost; null unless both are above 0. */
export function margem(preco: number, custo: number): number | null {
  if (preco <= 0 || custo <= 0) return null;
  return Math.round(((preco - custo) / preco) * 100);
}

/** What a balance line is worth at cost: a negative balance is worth nothing. */
export function valorSaldo(fisico: number, custoMedio: number): number {
  return Math.max(0, fisico) * custoMedio;
}

/** Catalogue id → counted quantity, or null while not counted. */
export type MapaContagem = ReadonlyMap<Id, number | null>;

export function mapaContagem(itens: readonly ItemInventario[]): Map<Id, number | null> {
  return new Map(itens.map((i) => [i.catalogo_id, i.contado]));
}

/**
 * The counts of the map as they are saved: in calls of at most `parte` counts each (the most the
 * core stores in one), in the map's order; one empty call for an empty map.
 */
export function partesContagem(mapa: MapaContagem, parte: number): Contagem[][] {
  const todas = [...mapa].map(([catalogo_id, contado]) => ({catalogo_id, contado}));
  const partes: Contagem[][] = [];
  for (let i = 0; i === 0 || i < todas.length; i += parte) partes.push(todas.slice(i, i + parte));
  return partes;
}

export function contados(mapa: MapaContagem): number {
  let n = 0;
  for (const v of mapa.values()) if (v !== null) n++;
  return n;
}

/** An item passes the count's filter by name (any case) or by its exact barcode. */
export function passaFiltro(item: ItemInventario, texto: string): boolean {
  if (!texto) return true;
  if (item.nome.toLocaleLowerCase('pt-BR').includes(texto.toLocaleLowerCase('pt-BR'))) return true;
  const codigo = texto.trim();
  return codigo !== '' && item.codigo_barras === codigo;
}

/**
 * One barcode read: the item with that code gets one more unit (an uncounted one becomes 1).
 * Null when no item has the code (items without a code never match).
 */
export function lerCodigo(
  itens: readonly ItemInventario[],
  mapa: MapaContagem,
  texto: string,
): Map<Id, number | null> | null {
  const codigo = texto.trim();
  const item = codigo ? itens.find((i) => i.codigo_barras === codigo) : undefined;
  if (!item) return null;
  const novo = new Map(mapa);
  novo.set(item.catalogo_id, (mapa.get(item.catalogo_id) ?? 0) + 1);
  return novo;
}

/** A count typed in its field: empty is not counted, anything else its whole part, at least 0. */
export function contagemDigitada(texto: string): number | null {
  if (texto.trim() === '') return null;
  const n = Number(texto);
  return Number.isFinite(n) ? Math.max(0, Math.trunc(n)) : null;
}

/** The difference of a count, as shown ("+2", "-1", "0"), or "—" while not counted. */
export function diferencaTexto(contado: number | null, sistema: number): string {
  if (contado === null) return '—';
  const d = contado - sistema;
  return d > 0 ? `+${d}` : String(d);
}

export function mensagemFechamento(ajustados: number): string {
  return `Inventário fechado. ${contagem(ajustados, 'item ajustado', 'itens ajustados')}.`;
}
