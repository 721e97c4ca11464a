import {BuscaLista} from '../../../componentes/BuscaLista';
import {usarBuscaCatalogo} from '../../../componentes/catalogo/usarBuscaCatalogo';
import {enterEscolhe} from '../../../componentes/usarBuscaLista';
import {dinheiro} from '../../../formatos';
import {type ItemCatalogo, maximos} from '../../../ponte';

const MAXIMO = 10;

/**
 * Search the catalogue by name or read a barcode; the chosen entry goes to `aoEscolher`. Enter
 * takes the entry the arrows chose, else the one the code names, else the list's first.
 */
export function SeletorCatalogo({aoEscolher}: {aoEscolher: (i: ItemCatalogo) => void}) {
  const b = usarBuscaCatalogo(MAXIMO, 'vazia');

  const escolher = (i: ItemCatalogo) => {
    b.setBusca('');
    aoEscolher(i);
  };

  return (
    <div class="seletor-catalogo">
      <BuscaLista
        maximo={maximos.FiltroCatalogo.busca}
        b={b}
        chave={(i) => i.id}
        placeholder="Adicionar do catálogo: serviço, peça ou código de barras"
        rotulo="Catálogo"
        aoEscolher={escolher}
        aoEnter={enterEscolhe(b.doEnter, escolher)}
      >
        {(i) => (
          <>
            <b>{i.nome}</b>
            <span class="pequeno suave">
              {i.tipo === 'servico'
                ? 'serviço'
                : `peça · estoque ${i.controla_estoque ? i.disponivel : '—'}`}
              {' · '}
              {dinheiro(i.preco)}
            </span>
          </>
        )}
      </BuscaLista>
      {b.nada && <div class="pequeno suave">Nenhum item do catálogo encontrado.</div>}
    </div>
  );
}
