import {BuscaLista} from '../../componentes/BuscaLista';
import {usarBuscaCatalogo} from '../../componentes/catalogo/usarBuscaCatalogo';
import {enterEscolhe} from '../../componentes/usarBuscaLista';
import {dinheiro} from '../../formatos';
import {type ItemCatalogo, maximos} from '../../ponte';

const MAXIMO = 8;

const controlaEstoque = (i: ItemCatalogo) => i.controla_estoque;

/**
 * Finds a stock-controlled product by name (a list of the first eight) or by a barcode read. Enter
 * takes the entry the arrows chose, else the product the code names (asked at once, whatever
 * search is still running), else the list's first.
 */
export function SeletorProduto({aoEscolher}: {aoEscolher: (item: ItemCatalogo) => void}) {
  const b = usarBuscaCatalogo(MAXIMO, 'manter', {tipo: 'produto', aceita: controlaEstoque});
  const escolher = (item: ItemCatalogo) => {
    aoEscolher(item);
    b.setBusca('');
  };

  return (
    <BuscaLista
      maximo={maximos.FiltroCatalogo.busca}
      b={b}
      classe="compra-seletor"
      rotuloCampo="Adicionar produto"
      placeholder="Adicionar produto: nome ou código de barras"
      rotulo="Produtos encontrados"
      chave={(i) => i.id}
      aoEscolher={escolher}
      aoEnter={enterEscolhe(b.doEnter, escolher)}
    >
      {(i) => (
        <>
          <b>{i.nome}</b>
          <span class="pequeno suave">
            estoque {i.disponivel} · mín. {i.estoque_minimo} · custo {dinheiro(i.custo_medio)}
          </span>
        </>
      )}
    </BuscaLista>
  );
}
