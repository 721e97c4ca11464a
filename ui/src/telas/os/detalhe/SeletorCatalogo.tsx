import {useState} from 'preact/hooks';

import {CampoBusca} from '../../../componentes';
import {dinheiro} from '../../../formatos';
import {usarCarga} from '../../../ganchos/usarCarga';
import {type ItemCatalogo, cmd} from '../../../ponte';

const MAXIMO = 10;

/** Search the catalogue by name or read a barcode; the chosen entry goes to `aoEscolher`. */
export function SeletorCatalogo({aoEscolher}: {aoEscolher: (i: ItemCatalogo) => void}) {
  const [busca, setBusca] = useState('');
  // Emptying the search makes it the latest request, so a slower answer for the old text is dropped.
  const lista =
    usarCarga(
      () =>
        busca.trim() ? cmd.catalogo({busca}).then((l) => l.slice(0, MAXIMO)) : Promise.resolve([]),
      [busca],
      {falha: 'vazia'},
    ).dados ?? [];

  const escolher = (i: ItemCatalogo) => {
    setBusca('');
    aoEscolher(i);
  };

  return (
    <div class="seletor-catalogo">
      <CampoBusca
        valor={busca}
        aoMudar={setBusca}
        aoEnter={(t) => {
          if (!t.trim()) return;
          cmd
            .catalogoPorCodigo(t.trim())
            .then((i) => i && escolher(i))
            .catch(() => undefined);
        }}
        placeholder="Adicionar do catálogo: serviço, peça ou código de barras"
      />
      {busca.trim() !== '' && lista.length > 0 && (
        <div class="seletor-lista" role="listbox" aria-label="Catálogo">
          {lista.map((i) => (
            <button
              key={i.id}
              type="button"
              role="option"
              class="seletor-opcao"
              onClick={() => escolher(i)}
            >
              <b>{i.nome}</b>
              <span class="pequeno suave">
                {i.tipo === 'servico'
                  ? 'serviço'
                  : `peça · estoque ${i.controla_estoque ? i.disponivel : '—'}`}
                {' · '}
                {dinheiro(i.preco)}
              </span>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
