// A search whose results are listed under its box (BuscaLista draws it): the arrows walk the list,
// a click or Enter chooses. Every such list of the page keeps these rules.
import {useRef, useState} from 'preact/hooks';

import {melhoresPrimeiro, unicoMelhor} from '../formatos';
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

/**
 * The entry Enter takes from the results of `texto`, as listed, by `regra`: the first, or for
 * 'unico' the one that stands out (the only one, or by its name: see unicoMelhor); null when none.
 */
export function escolhaDaLista<T>(
  itens: readonly T[],
  regra: RegraEnter,
  texto = '',
  nome?: (item: T) => string,
): T | null {
  if (itens.length === 0) return null;
  if (regra === 'primeiro' || itens.length === 1) return itens[0];
  return nome ? unicoMelhor(itens, texto, nome) : null;
}

/** The first `maximo` of a search's results, those best named first when `nome` is given. */
function emOrdem<T>(todos: T[], texto: string, maximo: number, nome?: (item: T) => string): T[] {
  return (nome ? melhoresPrimeiro(todos, texto, nome) : todos).slice(0, maximo);
}

/**
 * `buscar` is asked for the text typed (not for a blank one) and its first `maximo` results are
 * listed, those whose `nome` is the text or starts with it first (melhoresPrimeiro). A failed
 * search leaves what `falha` says: the last list, or none.
 */
export function usarBuscaLista<T>(
  buscar: (texto: string) => Promise<T[]>,
  maximo: number,
  falha: 'manter' | 'vazia',
  nome?: (item: T) => string,
) {
  const [busca, setTexto] = useState('');
  // Closed by Escape, or by an Enter that took nothing (its error is then in view); the next
  // keystroke or Down opens it again.
  const [fechada, setFechada] = useState(false);
  const vazia: Resposta<T> = {busca: '', itens: [], total: 0};
  // The search of the latest drawing: a new text asks again, a new function alone does not.
  const pesquisa = useRef(buscar);
  pesquisa.current = buscar;
  const nomeDe = useRef(nome);
  nomeDe.current = nome;
  // Each answer remembers its text: Enter takes from the list only when it answers the text typed.
  const carga = usarCarga(
    () =>
      (busca.trim() ? pesquisa.current(busca) : Promise.resolve([])).then(
        (r): Resposta<T> => ({
          busca,
          itens: emOrdem(r, busca, maximo, nomeDe.current),
          total: r.length,
        }),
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
              (todos) => ({
                itens: emOrdem(todos, texto, maximo, nomeDe.current),
                total: todos.length,
              }),
              () => ({itens: [] as T[], total: 0}),
            );
      item = escolhaDaLista(achou.itens, regra, texto, nomeDe.current);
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
 * `escolher`. Nothing found, or a lookup that failed, leaves the text as typed, and the promise
 * answers false (the search box then selects it, see CampoBusca).
 */
export function enterEscolhe<T>(
  doEnter: (texto: string, regra: RegraEnter) => Promise<EscolhaEnter<T>>,
  escolher: (item: T) => void,
): (texto: string) => Promise<boolean> {
  return async (texto) => {
    if (!texto.trim()) return true;
    try {
      const {item} = await doEnter(texto, 'primeiro');
      if (item) escolher(item);
      return !!item;
    } catch {
      return false;
    }
  };
}
