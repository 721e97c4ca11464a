import {useState} from 'preact/hooks';

import {Abas, CaixaErro, CampoBusca, Corte, Tabela} from '../../componentes';
import {dinheiro} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {focarAoMontar} from '../../ganchos/usarFoco';
import {type ItemCatalogo, type Perfil, type TipoItem, cmd, maximos} from '../../ponte';
import type {PropsTela} from '../tela';
import {DialogoItem} from './DialogoItem';
import {type ItemEditado, itemAberto, itemNovo} from './estoque';
import {SaldoItem} from './SaldoItem';
import './estoque.css';

/** Who may create, edit and delete catalogue items. */
export const podeEditarCatalogo = (perfil: Perfil) =>
  perfil === 'administrador' || perfil === 'atendente';

const TIPOS: {id: TipoItem | ''; rotulo: string}[] = [
  {id: '', rotulo: 'Todos'},
  {id: 'produto', rotulo: 'Produtos'},
  {id: 'servico', rotulo: 'Serviços'},
];

export function TelaCatalogo(_: PropsTela) {
  const {sessao} = usarPrincipal();
  const edita = podeEditarCatalogo(sessao.perfil);
  const [busca, setBusca] = useState('');
  const [tipo, setTipo] = useState<TipoItem | ''>('');
  const [categoria, setCategoria] = useState('');
  const [inativos, setInativos] = useState(false);
  const lista = usarCarga(
    () => cmd.catalogo({busca, tipo, categoria, inativos}),
    [busca, tipo, categoria, inativos],
    {falha: 'mostrar'},
  );
  // Every change of the filter reads the categories again too.
  const categorias = usarCarga(() => cmd.categorias(), [busca, tipo, categoria, inativos], {
    falha: 'manter',
  });
  const [editando, setEditando] = useState<ItemEditado | null>(null);

  const lerCodigo = async (codigo: string) => {
    if (!edita || !codigo.trim()) return;
    try {
      const item = await cmd.catalogoPorCodigo(codigo);
      if (item) setEditando(itemAberto(item));
    } catch {
      // A failed read leaves the list filtered by the code, as for a profile that cannot edit.
    }
  };
  const recarregar = () => {
    lista.recarregar();
    categorias.recarregar();
  };

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Catálogo</h1>
          <div class="suave">
            Serviços e produtos (peças e acessórios) usados nas OS e na venda balcão.
          </div>
        </div>
        {edita && (
          <div class="topo-acoes">
            <button type="button" class="btn" onClick={() => setEditando(itemNovo('servico'))}>
              + Novo serviço
            </button>
            <button
              type="button"
              class="btn primario"
              onClick={() => setEditando(itemNovo('produto'))}
            >
              + Novo produto
            </button>
          </div>
        )}
      </div>
      <CaixaErro msg={lista.erro} />
      <div class="est-filtros" ref={focarAoMontar}>
        <Abas opcoes={TIPOS} valor={tipo} aoMudar={setTipo} rotulo="Tipo" />
        <CampoBusca
          maximo={maximos.FiltroCatalogo.busca}
          valor={busca}
          aoMudar={setBusca}
          aoEnter={lerCodigo}
          placeholder="Nome, categoria ou código de barras (pode usar o leitor)"
        />
        <select
          aria-label="Categoria"
          value={categoria}
          onChange={(e) => setCategoria(e.currentTarget.value)}
        >
          <option value="">Todas as categorias</option>
          {(categorias.dados ?? []).map((c) => (
            <option key={c} value={c}>
              {c}
            </option>
          ))}
        </select>
        <label class="linha marcar">
          <input
            type="checkbox"
            checked={inativos}
            onChange={(e) => setInativos(e.currentTarget.checked)}
          />{' '}
          Mostrar desativados
        </label>
      </div>
      <div class="painel">
        <TabelaCatalogo
          itens={lista.dados}
          aoAbrir={edita ? (i) => setEditando(itemAberto(i)) : undefined}
        />
      </div>
      {editando && (
        <DialogoItem
          inicial={editando}
          categorias={categorias.dados ?? []}
          aoFechar={() => setEditando(null)}
          aoSalvar={() => {
            setEditando(null);
            recarregar();
          }}
        />
      )}
    </div>
  );
}

export function TabelaCatalogo({
  itens,
  aoAbrir,
}: {
  itens: ItemCatalogo[] | undefined;
  aoAbrir?: (item: ItemCatalogo) => void;
}) {
  if (!itens) return <div class="vazio">Carregando...</div>;
  if (!itens.length) return <div class="vazio">Nenhum item encontrado.</div>;
  return (
    <Tabela class={aoAbrir ? 'tabela clicavel' : 'tabela'} aria-label="Catálogo">
      <thead>
        <tr>
          <th>Nome</th>
          <th>Categoria</th>
          <th class="so-larga">Código de barras</th>
          <th class="direita">Preço</th>
          <th class="direita">Custo médio</th>
          <th class="direita">Estoque</th>
        </tr>
      </thead>
      <tbody>
        {itens.map((i) => (
          <tr key={i.id} class={i.ativo ? '' : 'est-inativo'} onClick={() => aoAbrir?.(i)}>
            <td>
              {/* The code may stand under the name: the names may take two lines too. */}
              <Corte texto={i.nome} forte duasLinhas>
                <span class="etiqueta">{i.tipo === 'servico' ? 'Serviço' : 'Produto'}</span>
              </Corte>
              {i.codigo_barras && (
                <div class="pequeno mono suave so-estreita">{i.codigo_barras}</div>
              )}
            </td>
            <td>
              <Corte texto={i.categoria || '—'} duasLinhas />
            </td>
            <td class="so-larga">
              {i.codigo_barras ? <span class="mono">{i.codigo_barras}</span> : '—'}
            </td>
            <td class="direita">{dinheiro(i.preco)}</td>
            <td class="direita">
              {i.tipo === 'produto' ? <span class="suave">{dinheiro(i.custo_medio)}</span> : '—'}
            </td>
            <td class="direita">
              <SaldoItem item={i} />
            </td>
          </tr>
        ))}
      </tbody>
    </Tabela>
  );
}
