import {dinheiro} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {type SugestaoCompra, cmd} from '../../ponte';
import {Corte, Tabela} from '../../componentes';

export function AbaSugestao({comLink, aoIrCompras}: {comLink: boolean; aoIrCompras: () => void}) {
  const lista = usarCarga(() => cmd.sugestaoCompra(), [], {falha: 'manter'});
  return <TabelaSugestao linhas={lista.dados} comLink={comLink} aoIrCompras={aoIrCompras} />;
}

export function TabelaSugestao({
  linhas,
  comLink,
  aoIrCompras,
}: {
  linhas: SugestaoCompra[] | undefined;
  comLink: boolean;
  aoIrCompras: () => void;
}) {
  if (!linhas) return <div class="painel vazio">Carregando...</div>;
  if (!linhas.length) {
    return <div class="painel vazio">Nenhum produto abaixo do estoque mínimo. 👍</div>;
  }
  return (
    <div class="painel">
      <Tabela class="tabela" aria-label="Sugestão de compra">
        <thead>
          <tr>
            <th>Produto</th>
            <th class="direita">Disponível</th>
            <th class="direita">Mínimo</th>
            <th class="direita">Já pedido</th>
            <th class="direita">Comprar</th>
            <th class="direita">Custo estimado</th>
          </tr>
        </thead>
        <tbody>
          {linhas.map((s) => (
            <tr key={s.catalogo_id}>
              <td>
                <Corte texto={s.nome} forte />
              </td>
              <td class="direita est-baixo">{s.disponivel}</td>
              <td class="direita">{s.estoque_minimo}</td>
              <td class="direita">{s.em_pedido ? s.em_pedido : <span class="suave">—</span>}</td>
              <td class="direita">
                <b>{s.sugerido}</b> {s.unidade.toLowerCase()}
              </td>
              <td class="direita">{dinheiro(s.sugerido * s.custo_medio)}</td>
            </tr>
          ))}
        </tbody>
      </Tabela>
      {comLink && linhas.some((s) => s.sugerido > 0) && (
        <div class="suave est-rodape-tela">
          Em Compras, o botão "Adicionar sugestão" coloca estes itens num pedido novo.{' '}
          <button type="button" class="btn link" onClick={aoIrCompras}>
            Ir para Compras
          </button>
        </div>
      )}
    </div>
  );
}
