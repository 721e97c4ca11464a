// A search whose results are listed under its box (BuscaLista draws it): the arrows walk the list,
// a click or Enter chooses. Every such list of the page keeps these rules.
import {useRef, useState} from 'preact/hooks';

import {usarCarga} from '../ganchos/usarCarga';
import {usarDestaque} from './ListaSugestoes';

/** What Enter takes from the list when the arrows chose none: its first, or its single item only. */
export type RegraEnter = 'primeiro' | 'unico';

interface Resposta<T> {
  busca: string;
  itens: T[];
  /** How many the search found, also those beyond the list's `maximo`. */
  total: number;
}

/** What Enter took: the entry, or null and how many the text found (several: none was taken). */
export interface EscolhaEnter<T> {
  item: T | null;
  achados: number;
}

/** The entry Enter takes from the results of its own text, by `regra`; null when none. */
export function escolhaDaLista<T>(itens: readonly T[], regra: RegraEnter): T | null {
  if (itens.length === 0) return null;
  return regra === 'primeiro' || itens.length === 1 ? itens[0] : null;
}

/**
 * `buscar` is asked for the text typed (not for a blank one) and its first `maximo` results are
 * listed. A failed search leaves what `falha` says: the last list, or none.
 */
export function usarBuscaLista<T>(
  buscar: (texto: string) => Promise<T[]>,
  maximo: number,
  falha: 'manter' | 'vazia',
) {
  const [busca, setTexto] = useState('');
  // Closed by Escape, or by an Enter that took nothing (its error is then in view); the next
  // keystroke or Down opens it again.
  const [fechada, setFechada] = useState(false);
  const vazia: Resposta<T> = {busca: '', itens: [], total: 0};
  // The search of the latest drawing: a new text asks again, a new function alone does not.
  const pesquisa = useRef(buscar);
  pesquisa.current = buscar;
  // Each answer remembers its text: Enter takes from the list only when it answers the text typed.
  const carga = usarCarga(
    () =>
      (busca.trim() ? pesquisa.current(busca) : Promise.resolve([])).then(
        (r): Resposta<T> => ({busca, itens: r.slice(0, maximo), total: r.length}),
      ),
    [busca, maximo],
    falha === 'vazia' ? {falha, vazio: vazia} : {falha},
  );
  const resposta = carga.dados;
  const achados = busca.trim() ? (resposta?.itens ?? []) : [];
  const lista = fechada ? [] : achados;
  const destaque = usarDestaque(lista.length, resposta);
  /** The text typed answered, and with nothing. */
  const nada =
    busca.trim() !== '' && !carga.carregando && resposta?.busca === busca && achados.length === 0;
  // What the list holds now, for an Enter whose lookups answer later.
  const atual = useRef({resposta, lista, destaque: destaque.indice});
  atual.current = {resposta, lista, destaque: destaque.indice};

  const setBusca = (t: string) => {
    setFechada(false);
    setTexto(t);
  };

  /**
   * The entry Enter on `texto` takes: the one the arrows highlighted; else the one `porCodigo`
   * finds (a barcode, looked up whatever the name search does); else, from the results of this
   * very text (asked now when the list answers another), the one `regra` says. None taken, the
   * list closes, but when the text found several for the clerk to choose from; a failed code
   * lookup throws.
   */
  const doEnter = async (
    texto: string,
    regra: RegraEnter,
    porCodigo?: (texto: string) => Promise<T | null>,
  ): Promise<EscolhaEnter<T>> => {
    const antes = atual.current;
    if (antes.destaque !== null) return {item: antes.lista[antes.destaque], achados: 1};
    let item: T | null = null;
    let achados = 0;
    if (porCodigo) item = await porCodigo(texto);
    if (!item && texto.trim()) {
      const r = atual.current.resposta;
      const achou =
        r?.busca === texto
          ? r
          : await pesquisa.current(texto).then(
              (todos) => ({itens: todos.slice(0, maximo), total: todos.length}),
              () => ({itens: [] as T[], total: 0}),
            );
      item = escolhaDaLista(achou.itens, regra);
      achados = achou.total;
    }
    if (item) return {item, achados: 1};
    if (achados < 2) setFechada(true);
    return {item, achados};
  };

  return {
    busca,
    setBusca,
    lista,
    destaque,
    nada,
    /** Shows the list again after Escape or an Enter that took nothing, its first highlighted. */
    abrir: () => {
      setFechada(false);
      destaque.primeiro();
    },
    fechar: () => setFechada(true),
    /** Whether there are results that the list does not show now. */
    escondida: fechada && achados.length > 0,
    doEnter,
  };
}

export type BuscaListaEstado<T> = ReturnType<typeof usarBuscaLista<T>>;

/**
 * Enter of a list where it only chooses: the entry `doEnter` takes (its first by default) goes to
 * `escolher`; nothing found, or a lookup that failed, leaves the text as typed.
 */
export function enterEscolhe<T>(
  doEnter: (texto: string, regra: RegraEnter) => Promise<EscolhaEnter<T>>,
  escolher: (item: T) => void,
): (texto: string) => void {
  return (texto) => {
    if (!texto.trim()) return;
    doEnter(texto, 'primeiro')
      .then(({item}) => item && escolher(item))
      .catch(() => undefined);
  };
}
