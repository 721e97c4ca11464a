import {useState} from 'preact/hooks';

import {CaixaErro, CampoBusca, Corte, Tabela} from '../../componentes';
import {contagem, dinheiro} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {type ItemCatalogo, cmd, maximos} from '../../ponte';
import {SaldoItem} from './SaldoItem';
import {valorSaldo} from './estoque';

export interface PropsAbaSaldos {
  mudancas: number;
  admin: boolean;
  aoMovimentos: (item: ItemCatalogo) => void;
  aoAjustar: (item: ItemCatalogo) => void;
}

export function AbaSaldos({mudancas, admin, aoMovimentos, aoAjustar}: PropsAbaSaldos) {
  const [busca, setBusca] = useState('');
  const [abaixo, setAbaixo] = useState(false);
  const lista = usarCarga(
    async () =>
      (await cmd.catalogo({busca, tipo: 'produto', abaixo_minimo: abaixo})).filter(
        (i) => i.controla_estoque,
      ),
    [busca, abaixo, mudancas],
    {falha: 'mostrar'},
  );
  return (
    <div>
      <CaixaErro msg={lista.erro} />
      <div class="est-filtros">
        <CampoBusca
          maximo={maximos.FiltroCatalogo.busca}
          valor={busca}
          aoMudar={setBusca}
          placeholder="Produto ou código de barras"
        />
        <label class="linha marcar">
          <input
            type="checkbox"
            checked={abaixo}
            onChange={(e) => setAbaixo(e.currentTarget.checked)}
          />{' '}
          Só abaixo do mínimo
        </label>
      </div>
      <div class="painel">
        <TabelaSaldos
          itens={lista.dados}
          admin={admin}
          aoMovimentos={aoMovimentos}
          aoAjustar={aoAjustar}
        />
      </div>
    </div>
  );
}

export function TabelaSaldos({
  itens,
  admin,
  aoMovimentos,
  aoAjustar,
}: Omit<PropsAbaSaldos, 'mudancas'> & {itens: ItemCatalogo[] | undefined}) {
  if (!itens) return <div class="vazio">Carregando...</div>;
  if (!itens.length) {
    return (
      <div class="vazio">
        Nenhum produto com controle de estoque. Cadastre em Catálogo marcando "Controla estoque".
      </div>
    );
  }
  return (
    <Tabela class="tabela" aria-label="Saldos">
      <thead>
        <tr>
          <th>Produto</th>
          <th class="direita">Físico</th>
          <th class="direita so-larga">Reservado</th>
          <th class="direita">Disponível</th>
          <th class="direita">Mínimo</th>
          <th class="direita">Custo médio</th>
          <th class="direita">Valor</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {itens.map((i) => (
          <tr key={i.id}>
            <td>
              {/* Beside the two-line cells, a long name takes two lines before it is cut. */}
              <Corte texto={i.nome} forte duasLinhas />
              {/* A code is never cut: its width is the least of the column. */}
              {i.codigo_barras && <div class="pequeno mono suave">{i.codigo_barras}</div>}
            </td>
            <td class="direita">{i.fisico}</td>
            <td class="direita so-larga">
              {i.reservado ? i.reservado : <span class="suave">—</span>}
            </td>
            <td class="direita">
              <SaldoItem item={i} />
              {/* Where the column "Reservado" gives its room to the name. */}
              {i.reservado > 0 && (
                <div class="pequeno suave so-estreita">
                  {contagem(i.reservado, 'reservado', 'reservados')}
                </div>
              )}
            </td>
            <td class="direita suave">{i.estoque_minimo}</td>
            <td class="direita">{dinheiro(i.custo_medio)}</td>
            <td class="direita">{dinheiro(valorSaldo(i.fisico, i.custo_medio))}</td>
            <td class="direita">
              <div class="linha est-acoes">
                <button type="button" class="btn mini" onClick={() => aoMovimentos(i)}>
                  Movimentos
                </button>
                {admin && (
                  <button type="button" class="btn mini" onClick={() => aoAjustar(i)}>
                    Ajustar
                  </button>
                )}
              </div>
            </td>
          </tr>
        ))}
      </tbody>
    </Tabela>
  );
}
