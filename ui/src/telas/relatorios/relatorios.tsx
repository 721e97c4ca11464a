// The seven reports: how each is built from its command and how it is drawn.
import type {ComponentChildren} from 'preact';

import {contagem, dataBr, dinheiro, dinheiroMenos, numeroOs} from '../../formatos';
import {
  type ComprasFornecedor,
  type Id,
  type ItemCatalogo,
  type MaisVendido,
  type OsParada,
  type RelFaturamento,
  type StatusRelatorio,
  type SugestaoCompra,
  cmd,
} from '../../ponte';
import {somar, ticketMedio, valorEstoque} from './calculos';
import {Corte, Tabela} from '../../componentes';
import {TabelaFolha} from '../../componentes/impressao';

export type IdRelatorio =
  | 'faturamento'
  | 'status'
  | 'parados'
  | 'mais_vendidos'
  | 'estoque_baixo'
  | 'valor_estoque'
  | 'compras';

export const RELATORIOS: {id: IdRelatorio; rotulo: string; periodo: boolean}[] = [
  {id: 'faturamento', rotulo: 'Faturamento', periodo: true},
  {id: 'status', rotulo: 'OS por status', periodo: true},
  {id: 'parados', rotulo: 'Aparelhos parados', periodo: false},
  {id: 'mais_vendidos', rotulo: 'Mais vendidos', periodo: true},
  {id: 'estoque_baixo', rotulo: 'Estoque abaixo do mínimo', periodo: false},
  {id: 'valor_estoque', rotulo: 'Valor do estoque', periodo: false},
  {id: 'compras', rotulo: 'Compras por fornecedor', periodo: true},
];

export type Relatorio =
  | {id: 'faturamento'; dados: RelFaturamento}
  | {id: 'status'; dados: StatusRelatorio[]}
  | {id: 'parados'; dados: OsParada[]}
  | {id: 'mais_vendidos'; dados: MaisVendido[]}
  | {id: 'estoque_baixo'; dados: SugestaoCompra[]}
  | {id: 'valor_estoque'; dados: ItemCatalogo[]}
  | {id: 'compras'; dados: ComprasFornecedor[]};

/** Asks the chosen report's command. */
export async function montar(
  id: IdRelatorio,
  inicio: string,
  fim: string,
  dias: number,
): Promise<Relatorio> {
  switch (id) {
    case 'faturamento':
      return {id, dados: await cmd.relFaturamento(inicio, fim)};
    case 'status':
      return {id, dados: await cmd.relOsStatus(inicio, fim)};
    case 'parados':
      return {id, dados: await cmd.relParados(dias)};
    case 'mais_vendidos':
      return {id, dados: await cmd.relMaisVendidos(inicio, fim)};
    case 'estoque_baixo':
      return {id, dados: await cmd.sugestaoCompra()};
    case 'valor_estoque':
      return {id, dados: await cmd.catalogo({tipo: 'produto'})};
    case 'compras':
      return {id, dados: await cmd.relComprasFornecedor(inicio, fim)};
  }
}

const VAZIO = 'Nada no período.';

/** The bold "Total" row: the label, then one right-aligned sum per column. */
function LinhaTotal({valores}: {valores: ComponentChildren[]}) {
  return (
    <tr class="linha-total">
      <td>
        <b>Total</b>
      </td>
      {valores.map((v, i) => (
        <td key={i} class="direita">
          <b>{v}</b>
        </td>
      ))}
    </tr>
  );
}

function Vazio({children}: {children: ComponentChildren}) {
  return <div class="vazio">{children}</div>;
}

interface PropsTabelaRelatorio {
  rotulo: string;
  /** On paper: its last rows go with its total and the footer (TabelaFolha). */
  impressa?: boolean;
  clicavel?: boolean;
  cabecalho?: ComponentChildren;
  linhas: ComponentChildren[];
  total?: ComponentChildren;
}

/** A report's table, on screen or as the last one of its sheet. */
function TabelaRelatorio({
  rotulo,
  impressa,
  clicavel,
  cabecalho,
  linhas,
  total,
}: PropsTabelaRelatorio) {
  if (impressa) {
    return (
      <TabelaFolha
        classe="tabela"
        rotulo={rotulo}
        cabecalho={cabecalho}
        linhas={linhas}
        fecho={total}
      />
    );
  }
  return (
    <Tabela class={clicavel ? 'tabela clicavel' : 'tabela'} aria-label={rotulo}>
      {cabecalho && <thead>{cabecalho}</thead>}
      <tbody>
        {linhas}
        {total}
      </tbody>
    </Tabela>
  );
}

/**
 * A built report; `aoAbrirOs` makes the rows of stalled orders open the order. On paper
 * (`impressa`) every column stays, where a narrow window folds a minor one under a name.
 */
export function RelatorioMontado({
  rel,
  aoAbrirOs,
  impressa,
}: {
  rel: Relatorio;
  aoAbrirOs?: (id: Id) => void;
  impressa?: boolean;
}) {
  switch (rel.id) {
    case 'faturamento':
      return <Faturamento r={rel.dados} impressa={impressa} />;
    case 'status':
      return <PorStatus linhas={rel.dados} impressa={impressa} />;
    case 'parados':
      return <Parados linhas={rel.dados} aoAbrir={aoAbrirOs} impressa={impressa} />;
    case 'mais_vendidos':
      return <MaisVendidos linhas={rel.dados} impressa={impressa} />;
    case 'estoque_baixo':
      return <EstoqueBaixo linhas={rel.dados} impressa={impressa} />;
    case 'valor_estoque':
      return <ValorEstoque itens={rel.dados} impressa={impressa} />;
    case 'compras':
      return <Compras linhas={rel.dados} impressa={impressa} />;
  }
}

function Faturamento({r, impressa}: {r: RelFaturamento; impressa?: boolean}) {
  const linha = (rotulo: string, valor: string, negrito = false) => (
    <tr>
      <td>{negrito ? <b>{rotulo}</b> : rotulo}</td>
      <td class="direita">{negrito ? <b>{valor}</b> : valor}</td>
    </tr>
  );
  return (
    <>
      <Tabela class="tabela" aria-label="Resumo do faturamento">
        <tbody>
          {linha('Recebido (dinheiro que entrou)', dinheiro(r.recebido_total), true)}
          {linha('· de OS', dinheiro(r.recebido_os))}
          {linha('· de vendas balcão', dinheiro(r.recebido_vendas))}
          {linha('Taxas das maquininhas', dinheiroMenos(r.recebido_taxas))}
          {linha('Recebido líquido', dinheiro(r.recebido_total - r.recebido_taxas), true)}
          {linha(
            'Vendido (OS entregues + vendas)',
            dinheiro(r.vendido_os + r.vendido_vendas),
            true,
          )}
          {linha(`· ${contagem(r.qtd_os, 'OS entregue', 'OS entregues')}`, dinheiro(r.vendido_os))}
          {linha(
            `· ${contagem(r.qtd_vendas, 'venda balcão', 'vendas balcão')}`,
            dinheiro(r.vendido_vendas),
          )}
          {linha('Ticket médio', dinheiro(ticketMedio(r)))}
        </tbody>
      </Tabela>
      <h3 class="relatorio-sub">Recebido por forma de pagamento</h3>
      {r.recebido_por_forma.length === 0 ? (
        <Vazio>{VAZIO}</Vazio>
      ) : (
        <Tabela class="tabela" aria-label="Recebido por forma de pagamento">
          <thead>
            <tr>
              <th>Forma</th>
              <th class="direita">Recebido</th>
              <th class="direita">Taxa</th>
              <th class="direita">Líquido</th>
            </tr>
          </thead>
          <tbody>
            {r.recebido_por_forma.map((f) => (
              <tr key={f.nome}>
                {/* A shop names its methods and statuses: a long one takes two lines. */}
                <td>
                  <Corte texto={f.nome} duasLinhas />
                </td>
                <td class="direita">{dinheiro(f.valor)}</td>
                <td class="direita">{f.taxa !== 0 ? dinheiroMenos(f.taxa) : '—'}</td>
                <td class="direita">{dinheiro(f.valor - f.taxa)}</td>
              </tr>
            ))}
          </tbody>
        </Tabela>
      )}
      <h3 class="relatorio-sub">Recebido por dia</h3>
      {r.por_dia.length === 0 ? (
        <Vazio>{VAZIO}</Vazio>
      ) : (
        <TabelaRelatorio
          rotulo="Recebido por dia"
          impressa={impressa}
          linhas={r.por_dia.map((d) => (
            <tr key={d.nome}>
              <td>{dataBr(d.nome)}</td>
              <td class="direita">{dinheiro(d.valor)}</td>
            </tr>
          ))}
        />
      )}
    </>
  );
}

function PorStatus({linhas, impressa}: {linhas: StatusRelatorio[]; impressa?: boolean}) {
  return (
    <>
      <p class="pequeno suave">OS abertas no período, pelo status atual.</p>
      <TabelaRelatorio
        rotulo="OS por status"
        impressa={impressa}
        cabecalho={
          <tr>
            <th>Status</th>
            <th class="direita">Quantidade</th>
            <th class="direita">Valor</th>
          </tr>
        }
        linhas={linhas.map((s, i) => (
          <tr key={i}>
            <td>
              <Corte texto={s.status} duasLinhas />
            </td>
            <td class="direita">{s.qtd}</td>
            <td class="direita">{dinheiro(s.valor)}</td>
          </tr>
        ))}
        total={
          <LinhaTotal
            valores={[somar(linhas, (s) => s.qtd), dinheiro(somar(linhas, (s) => s.valor))]}
          />
        }
      />
    </>
  );
}

function Parados({
  linhas,
  aoAbrir,
  impressa,
}: {
  linhas: OsParada[];
  aoAbrir?: (id: Id) => void;
  impressa?: boolean;
}) {
  if (linhas.length === 0) return <Vazio>Nenhum aparelho parado. 👍</Vazio>;
  // On screen, in a narrow window, the telephone stands under the client's name.
  const larga = impressa ? 'fixa' : 'so-larga';
  return (
    <TabelaRelatorio
      rotulo="Aparelhos parados"
      impressa={impressa}
      clicavel={!!aoAbrir}
      cabecalho={
        <tr>
          <th>OS</th>
          <th>Cliente</th>
          <th class={larga}>Telefone</th>
          <th>Aparelho</th>
          <th>Status</th>
          <th class="direita">Parado há</th>
        </tr>
      }
      linhas={linhas.map(({os, dias}) => (
        <tr key={os.id} onClick={aoAbrir ? () => aoAbrir(os.id) : undefined}>
          <td>{numeroOs(os.numero)}</td>
          {/* Beside the figures, a long name takes two lines before it is cut. */}
          <td>
            <Corte texto={os.cliente_nome} duasLinhas />
            {!impressa && os.cliente_telefone && (
              <div class="pequeno suave so-estreita">{os.cliente_telefone}</div>
            )}
          </td>
          <td class={larga}>{os.cliente_telefone}</td>
          <td>
            <Corte texto={os.equipamento} duasLinhas />
          </td>
          <td>{os.status_nome}</td>
          <td class="direita">{contagem(dias, 'dia', 'dias')}</td>
        </tr>
      ))}
    />
  );
}

function MaisVendidos({linhas, impressa}: {linhas: MaisVendido[]; impressa?: boolean}) {
  return (
    <>
      <p class="pequeno suave">Vendas balcão finalizadas + itens de OS entregues no período.</p>
      {linhas.length === 0 ? (
        <Vazio>{VAZIO}</Vazio>
      ) : (
        <TabelaRelatorio
          rotulo="Mais vendidos"
          impressa={impressa}
          cabecalho={
            <tr>
              <th>Item</th>
              <th>Tipo</th>
              <th class="direita">Quantidade</th>
              <th class="direita">Valor</th>
            </tr>
          }
          linhas={linhas.map((l, i) => (
            <tr key={i}>
              <td>
                <Corte texto={l.nome} duasLinhas />
              </td>
              <td>{l.tipo === 'servico' ? 'Serviço' : 'Produto'}</td>
              <td class="direita">{l.qtd}</td>
              <td class="direita">{dinheiro(l.valor)}</td>
            </tr>
          ))}
        />
      )}
    </>
  );
}

function EstoqueBaixo({linhas, impressa}: {linhas: SugestaoCompra[]; impressa?: boolean}) {
  if (linhas.length === 0) return <Vazio>Nenhum produto abaixo do mínimo. 👍</Vazio>;
  return (
    <TabelaRelatorio
      rotulo="Estoque abaixo do mínimo"
      impressa={impressa}
      cabecalho={
        <tr>
          <th>Produto</th>
          <th class="direita">Disponível</th>
          <th class="direita">Mínimo</th>
          <th class="direita">Já pedido</th>
          <th class="direita">Comprar</th>
        </tr>
      }
      linhas={linhas.map((l) => (
        <tr key={l.catalogo_id}>
          <td>
            <Corte texto={l.nome} duasLinhas />
          </td>
          <td class="direita">{l.disponivel}</td>
          <td class="direita">{l.estoque_minimo}</td>
          <td class="direita">{l.em_pedido}</td>
          <td class="direita">
            <b>{l.sugerido}</b>
          </td>
        </tr>
      ))}
    />
  );
}

function ValorEstoque({itens, impressa}: {itens: ItemCatalogo[]; impressa?: boolean}) {
  const {produtos, custo, venda} = valorEstoque(itens);
  return (
    <>
      <p>
        Valor a custo: <b>{dinheiro(custo)}</b> · valor a preço de venda: <b>{dinheiro(venda)}</b>
      </p>
      <TabelaRelatorio
        rotulo="Valor do estoque"
        impressa={impressa}
        cabecalho={
          <tr>
            <th>Produto</th>
            <th class="cede">Categoria</th>
            <th class="direita">Saldo</th>
            <th class="direita">Custo médio</th>
            <th class="direita">Valor</th>
          </tr>
        }
        linhas={produtos.map((p) => (
          <tr key={p.id}>
            <td>
              <Corte texto={p.nome} duasLinhas />
            </td>
            <td>
              <Corte texto={p.categoria} duasLinhas />
            </td>
            <td class="direita">{p.fisico}</td>
            <td class="direita">{dinheiro(p.custo_medio)}</td>
            <td class="direita">{dinheiro(Math.max(0, p.fisico * p.custo_medio))}</td>
          </tr>
        ))}
      />
    </>
  );
}

function Compras({linhas, impressa}: {linhas: ComprasFornecedor[]; impressa?: boolean}) {
  if (linhas.length === 0) return <Vazio>{VAZIO}</Vazio>;
  return (
    <TabelaRelatorio
      rotulo="Compras por fornecedor"
      impressa={impressa}
      cabecalho={
        <tr>
          <th>Fornecedor</th>
          <th class="direita">Pedidos</th>
          <th class="direita">Total pedido</th>
          <th class="direita">Recebido</th>
        </tr>
      }
      linhas={linhas.map((l, i) => (
        <tr key={i}>
          <td>
            <Corte texto={l.fornecedor} duasLinhas />
          </td>
          <td class="direita">{l.pedidos}</td>
          <td class="direita">{dinheiro(l.total_pedido)}</td>
          <td class="direita">{dinheiro(l.recebido)}</td>
        </tr>
      ))}
      total={
        <LinhaTotal
          valores={[
            somar(linhas, (l) => l.pedidos),
            dinheiro(somar(linhas, (l) => l.total_pedido)),
            dinheiro(somar(linhas, (l) => l.recebido)),
          ]}
        />
      }
    />
  );
}
