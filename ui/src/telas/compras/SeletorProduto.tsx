import {useEffect, useRef, useState} from 'preact/hooks';

import {ESPERA_BUSCA_MS} from '../../componentes/CampoBusca';
import {dinheiro} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {type ItemCatalogo, cmd} from '../../ponte';

const MAXIMO = 8;

/**
 * Finds a stock-controlled product by name (a drop-down of the first eight) or by a barcode read:
 * Enter asks for the code at once, whatever search is still running.
 */
export function SeletorProduto({aoEscolher}: {aoEscolher: (item: ItemCatalogo) => void}) {
  const [texto, setTexto] = useState('');
  const [termo, setTermo] = useState('');
  const timer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(timer.current), []);
  const busca = termo.trim();
  const achados = usarCarga(
    async () =>
      busca
        ? (await cmd.catalogo({busca, tipo: 'produto'}))
            .filter((i) => i.controla_estoque)
            .slice(0, MAXIMO)
        : [],
    [busca],
    {falha: 'manter'},
  );
  const limpar = () => {
    clearTimeout(timer.current);
    setTexto('');
    setTermo('');
  };
  const escolher = (item: ItemCatalogo) => {
    aoEscolher(item);
    limpar();
  };
  const lista = texto.trim() && busca ? (achados.dados ?? []) : [];

  return (
    <div class="est-sugestoes">
      <input
        type="search"
        aria-label="Adicionar produto"
        placeholder="Adicionar produto: nome ou código de barras"
        value={texto}
        onInput={(e) => {
          const t = e.currentTarget.value;
          setTexto(t);
          clearTimeout(timer.current);
          timer.current = setTimeout(() => setTermo(t), ESPERA_BUSCA_MS);
        }}
        onKeyDown={async (e) => {
          if (e.key !== 'Enter') return;
          e.preventDefault();
          const codigo = e.currentTarget.value;
          if (!codigo.trim()) return;
          try {
            const item = await cmd.catalogoPorCodigo(codigo);
            if (item?.controla_estoque) escolher(item);
          } catch {
            // A code that cannot be read adds nothing; the text stays for a name search.
          }
        }}
      />
      {lista.length > 0 && (
        <div class="est-lista-suspensa" role="listbox" aria-label="Produtos encontrados">
          {lista.map((i) => (
            <button
              key={i.id}
              type="button"
              role="option"
              aria-selected={false}
              onClick={() => escolher(i)}
            >
              <b>{i.nome}</b>
              <div class="pequeno suave">
                estoque {i.disponivel} · mín. {i.estoque_minimo} · custo {dinheiro(i.custo_medio)}
              </div>
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
