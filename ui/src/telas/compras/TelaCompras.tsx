import {useState} from 'preact/hooks';

import {Abas, CaixaErro, Corte, Tabela} from '../../componentes';
import {dataBr, dinheiro} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {type CompraLinha, type Id, type StatusCompra, cmd} from '../../ponte';
import type {PropsTela} from '../tela';
import {DialogoPedido} from './DialogoPedido';
import {EtiquetaCompra} from './EtiquetaCompra';
import '../estoque/estoque.css';
import './compras.css';

const FILTROS: {id: StatusCompra | ''; rotulo: string}[] = [
  {id: '', rotulo: 'Todos'},
  {id: 'rascunho', rotulo: 'Rascunhos'},
  {id: 'enviado', rotulo: 'Enviados'},
  {id: 'parcial', rotulo: 'Em parte'},
  {id: 'recebido', rotulo: 'Recebidos'},
  {id: 'cancelado', rotulo: 'Cancelados'},
];

/** The order being looked at: a saved one by id, or a new one. */
type Aberto = {id: Id | null};

export function TelaCompras(_: PropsTela) {
  const [status, setStatus] = useState<StatusCompra | ''>('');
  const lista = usarCarga(() => cmd.compras(status), [status], {falha: 'mostrar'});
  const [aberto, setAberto] = useState<Aberto | null>(null);

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Compras</h1>
          <div class="suave">
            Pedidos aos fornecedores. Ao receber, as peças entram no estoque e o custo médio é
            atualizado.
          </div>
        </div>
        <div class="topo-acoes">
          <button type="button" class="btn primario" onClick={() => setAberto({id: null})}>
            + Novo pedido
          </button>
        </div>
      </div>
      <CaixaErro msg={lista.erro} />
      <div class="est-filtros">
        <Abas opcoes={FILTROS} valor={status} aoMudar={setStatus} rotulo="Situação" />
      </div>
      <div class="painel">
        <TabelaCompras compras={lista.dados} aoAbrir={(id) => setAberto({id})} />
      </div>
      {aberto && (
        <DialogoPedido
          id={aberto.id}
          aoFechar={() => {
            setAberto(null);
            lista.recarregar();
          }}
        />
      )}
    </div>
  );
}

export function TabelaCompras({
  compras,
  aoAbrir,
}: {
  compras: CompraLinha[] | undefined;
  aoAbrir: (id: Id) => void;
}) {
  if (!compras) return <div class="vazio">Carregando...</div>;
  if (!compras.length) return <div class="vazio">Nenhum pedido.</div>;
  return (
    <Tabela class="tabela clicavel" aria-label="Pedidos de compra">
      <thead>
        <tr>
          <th>Nº</th>
          <th>Fornecedor</th>
          <th class="so-larga">Data</th>
          <th>Previsão</th>
          <th>Situação</th>
          <th class="so-larga">NF</th>
          <th class="direita">Total</th>
        </tr>
      </thead>
      <tbody>
        {compras.map((c) => {
          const data = dataBr(c.criado_em.slice(0, 10));
          const nota = c.numero_nota_fornecedor;
          return (
            <tr key={c.id} onClick={() => aoAbrir(c.id)}>
              <td>
                <b>{c.numero}</b>
                {/* Where the date and the invoice give their columns to the supplier's name. */}
                <div class="pequeno suave so-estreita">{data}</div>
              </td>
              {/* Beside the dates and the total, a long name takes two lines before it is cut. */}
              <td>
                <Corte texto={c.fornecedor_nome} duasLinhas />
              </td>
              <td class="so-larga">{data}</td>
              <td>{c.previsao ? dataBr(c.previsao) : '—'}</td>
              <td>
                <EtiquetaCompra status={c.status} />
                {nota && <div class="pequeno suave so-estreita">NF {nota}</div>}
              </td>
              <td class="suave so-larga">{nota || '—'}</td>
              <td class="direita">{dinheiro(c.total)}</td>
            </tr>
          );
        })}
      </tbody>
    </Tabela>
  );
}
