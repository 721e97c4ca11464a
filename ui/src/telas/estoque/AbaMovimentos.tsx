import {dataHoraBr} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {type ItemCatalogo, type MovimentoEstoque, cmd} from '../../ponte';
import {ROTULO_MOVIMENTO, origemMovimento} from './estoque';
import {Corte, Tabela} from '../../componentes';

/** The movements of one item, or of all when none is chosen. A failed read keeps what was shown. */
export function AbaMovimentos({item, mudancas}: {item: ItemCatalogo | null; mudancas: number}) {
  const id = item?.id ?? null;
  const lista = usarCarga(() => cmd.movimentos(id), [id, mudancas], {falha: 'manter'});
  return (
    <div class="painel">
      <TabelaMovimentos movimentos={lista.dados} />
    </div>
  );
}

export function TabelaMovimentos({movimentos}: {movimentos: MovimentoEstoque[] | undefined}) {
  if (!movimentos) return <div class="vazio">Carregando...</div>;
  if (!movimentos.length) return <div class="vazio">Nenhum movimento.</div>;
  return (
    <Tabela class="tabela" aria-label="Movimentos">
      <thead>
        <tr>
          <th>Quando</th>
          <th>Produto</th>
          <th>Tipo</th>
          <th class="direita">Qtd</th>
          <th>Origem</th>
          <th class="cede">Motivo</th>
          <th class="cede">Quem</th>
        </tr>
      </thead>
      <tbody>
        {movimentos.map((m) => (
          <tr key={m.id}>
            <td class="pequeno texto">{dataHoraBr(m.criado_em)}</td>
            <td>
              <Corte texto={m.item_nome} />
            </td>
            <td>{ROTULO_MOVIMENTO[m.tipo] ?? m.tipo}</td>
            <td class={m.qtd > 0 ? 'direita est-pos' : m.qtd < 0 ? 'direita est-neg' : 'direita'}>
              {m.qtd > 0 ? `+${m.qtd}` : m.qtd}
            </td>
            <td>{origemMovimento(m.origem, m.origem_id)}</td>
            <td class="suave">
              <Corte texto={m.motivo || '—'} />
            </td>
            <td class="suave">
              <Corte texto={m.usuario_nome || '—'} />
            </td>
          </tr>
        ))}
      </tbody>
    </Tabela>
  );
}
