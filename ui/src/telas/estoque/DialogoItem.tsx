import {useState} from 'preact/hooks';

import {
  Abas,
  Campo,
  CampoDinheiro,
  CampoInteiro,
  CampoSugestoes,
  DialogoFormulario,
} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {type ItemCatalogoIn, type TipoItem, maximos} from '../../ponte';
import {type ItemEditado, margem} from './estoque';

export interface PropsDialogoItem {
  inicial: ItemEditado;
  categorias: string[];
  aoFechar: () => void;
  aoSalvar: () => void;
}

const TIPOS: {id: TipoItem; rotulo: string}[] = [
  {id: 'produto', rotulo: 'Produto'},
  {id: 'servico', rotulo: 'Serviço'},
];

/** Creates or edits a catalogue item; the core checks everything. */
export function DialogoItem({inicial, categorias, aoFechar, aoSalvar}: PropsDialogoItem) {
  const [x, setX] = useState<ItemEditado>(inicial);
  const mudar = (campos: Partial<ItemCatalogoIn>) => setX((a) => ({...a, ...campos}));
  const novo = x.id === null;
  const produto = x.tipo === 'produto';
  const salvar = usarAcao(async (c) => {
    await c.catalogoSalvar(x);
    aoSalvar();
  });
  const pct = margem(x.preco, x.custo_medio);
  const titulo = novo ? (produto ? 'Novo produto' : 'Novo serviço') : inicial.nome;

  return (
    <DialogoFormulario
      titulo={titulo}
      largo
      acao={salvar}
      aoFechar={aoFechar}
      excluir={
        novo
          ? undefined
          : {
              titulo: 'Excluir item',
              texto: `Excluir "${inicial.nome}"? Itens que já tiveram movimento ou compra não podem ser excluídos; nesse caso, desative.`,
              aoExcluir: async (c) => {
                await c.catalogoExcluir(x.id!);
                aoSalvar();
              },
            }
      }
    >
      {!novo && (
        <div>
          <Abas
            opcoes={TIPOS}
            valor={x.tipo}
            rotulo="Tipo do item"
            aoMudar={(t) => mudar(t === 'servico' ? {tipo: t, controla_estoque: false} : {tipo: t})}
          />
        </div>
      )}
      <div class="grade g2">
        <Campo rotulo="Nome *">
          <input
            autoFocus
            maxLength={maximos.ItemIn.nome}
            placeholder={produto ? 'Ex.: Tela compatível iPhone 11' : 'Ex.: Troca de tela'}
            value={x.nome}
            onInput={(e) => mudar({nome: e.currentTarget.value})}
          />
        </Campo>
        <CampoSugestoes
          rotulo="Categoria"
          maxLength={maximos.ItemIn.categoria}
          placeholder="Telas, Baterias..."
          valor={x.categoria}
          aoMudar={(categoria) => mudar({categoria})}
          sugestoes={categorias}
          rotuloLista="Categorias"
        />
      </div>
      <div class={produto ? 'grade g3' : 'grade g2'}>
        <Campo rotulo="Preço de venda">
          <CampoDinheiro valor={x.preco} aoMudar={(preco) => mudar({preco})} />
        </Campo>
        {produto && (
          <>
            <Campo
              rotulo="Custo médio"
              dica={
                pct === null
                  ? 'Recalculado a cada compra recebida.'
                  : `Margem ${pct}%. Recalculado a cada compra recebida.`
              }
            >
              <CampoDinheiro
                valor={x.custo_medio}
                aoMudar={(custo_medio) => mudar({custo_medio})}
              />
            </Campo>
            <Campo rotulo="Código de barras">
              <input
                class="mono"
                maxLength={maximos.ItemIn.codigo_barras}
                placeholder="Leia com o leitor"
                value={x.codigo_barras}
                onInput={(e) => mudar({codigo_barras: e.currentTarget.value})}
                onKeyDown={(e) => {
                  // The reader's Enter ends the code, it does not save the form.
                  if (e.key === 'Enter') e.preventDefault();
                }}
              />
            </Campo>
          </>
        )}
      </div>
      {produto && (
        <label class="linha marcar">
          <input
            type="checkbox"
            checked={x.controla_estoque}
            onChange={(e) => mudar({controla_estoque: e.currentTarget.checked})}
          />
          Controla estoque (dá baixa nas OS, vendas e entra pelas compras)
        </label>
      )}
      {produto && x.controla_estoque && (
        <div class="grade g3">
          <Campo rotulo="Unidade">
            <input
              maxLength={maximos.ItemIn.unidade}
              value={x.unidade}
              onInput={(e) => mudar({unidade: e.currentTarget.value.toUpperCase()})}
            />
          </Campo>
          <Campo
            rotulo="Estoque mínimo"
            dica="Abaixo disso aparece o alerta e a sugestão de compra."
          >
            <CampoInteiro
              valor={x.estoque_minimo}
              aoMudar={(estoque_minimo) => mudar({estoque_minimo})}
            />
          </Campo>
          {novo ? (
            <Campo rotulo="Estoque inicial" dica="Quantidade que já existe na loja hoje.">
              <CampoInteiro
                valor={x.estoque_inicial}
                aoMudar={(estoque_inicial) => mudar({estoque_inicial})}
              />
            </Campo>
          ) : (
            <Campo rotulo="Saldo atual" dica="Muda por compras, vendas, OS ou ajuste em Estoque.">
              <input readOnly value={x.fisico === undefined ? '—' : String(x.fisico)} />
            </Campo>
          )}
        </div>
      )}
      <label class="linha marcar">
        <input
          type="checkbox"
          checked={x.comissionavel}
          onChange={(e) => mudar({comissionavel: e.currentTarget.checked})}
        />
        Gera comissão para o técnico
      </label>
      {!novo && (
        <label class="linha marcar">
          <input
            type="checkbox"
            checked={x.ativo}
            onChange={(e) => mudar({ativo: e.currentTarget.checked})}
          />
          Ativo (desmarque para esconder sem apagar o histórico)
        </label>
      )}
    </DialogoFormulario>
  );
}
