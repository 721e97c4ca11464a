// The catalogue search of the counter sale and of an order's quote: a name search whose list the
// arrows walk, and Enter, which a barcode reader ends its input with.
import {useRef, useState} from 'preact/hooks';

import {usarCarga} from '../../ganchos/usarCarga';
import {type ItemCatalogo, cmd} from '../../ponte';
import {usarDestaque} from '../ListaSugestoes';

/** What Enter takes from the list when no code matched: its single item only, or its first. */
export type RegraEnter = 'unico' | 'primeiro';

interface Resposta {
  busca: string;
  itens: ItemCatalogo[];
}

const NADA: Resposta = {busca: '', itens: []};

export function usarBuscaCatalogo(maximo: number, falha: 'manter' | 'vazia') {
  const [busca, setBusca] = useState('');
  // Each answer remembers its text: Enter takes from the list only when it answers the text typed.
  const resposta = usarCarga(
    () =>
      (busca.trim() ? cmd.catalogo({busca}) : Promise.resolve([])).then(
        (r): Resposta => ({busca, itens: r.slice(0, maximo)}),
      ),
    [busca, maximo],
    falha === 'vazia' ? {falha, vazio: NADA} : {falha},
  ).dados;
  const lista = busca.trim() ? (resposta?.itens ?? []) : [];
  const destaque = usarDestaque(lista.length, resposta);
  // What the list holds now, for a code lookup that answers later.
  const atual = useRef({resposta, lista, destaque: destaque.indice});
  atual.current = {resposta, lista, destaque: destaque.indice};

  /**
   * The item Enter on `texto` takes: the entry the arrows highlighted; else the item whose code is
   * the text (looked up whatever the name search does); else, from the list that answers this very
   * text, the one `regra` says. Null when none; a failed code lookup throws.
   */
  const doEnter = async (texto: string, regra: RegraEnter): Promise<ItemCatalogo | null> => {
    const antes = atual.current;
    if (antes.destaque !== null) return antes.lista[antes.destaque];
    const item = await cmd.catalogoPorCodigo(texto);
    if (item) return item;
    const r = atual.current.resposta;
    if (r?.busca !== texto || r.itens.length === 0) return null;
    return regra === 'primeiro' || r.itens.length === 1 ? r.itens[0] : null;
  };

  return {busca, setBusca, lista, destaque, doEnter};
}
