// The catalogue search of the counter sale, of an order's quote and of a purchase order: a name
// search listed under its box, and Enter, which a barcode reader ends its input with.
import {type ItemCatalogo, type TipoItem, cmd} from '../../ponte';
import {type RegraEnter, usarBuscaLista} from '../usarBuscaLista';

export type {RegraEnter} from '../usarBuscaLista';

export interface OpcoesBuscaCatalogo {
  /** Only items of this kind are searched. */
  tipo?: TipoItem;
  /** Only the items it accepts are listed or taken by their code. */
  aceita?: (item: ItemCatalogo) => boolean;
}

export function usarBuscaCatalogo(
  maximo: number,
  falha: 'manter' | 'vazia',
  {tipo, aceita = () => true}: OpcoesBuscaCatalogo = {},
) {
  const b = usarBuscaLista(
    async (busca: string) => (await cmd.catalogo(tipo ? {busca, tipo} : {busca})).filter(aceita),
    maximo,
    falha,
    (item) => item.nome,
  );
  const porCodigo = async (texto: string) => {
    const item = await cmd.catalogoPorCodigo(texto);
    return item && aceita(item) ? item : null;
  };

  /**
   * The item Enter on `texto` takes: the entry the arrows highlighted; else the item whose code is
   * the text (looked up whatever the name search does); else, from the results of this very text,
   * the one `regra` says, or else how many it found; a failed code lookup throws.
   */
  const doEnter = (texto: string, regra: RegraEnter) => b.doEnter(texto, regra, porCodigo);

  return {...b, doEnter};
}
