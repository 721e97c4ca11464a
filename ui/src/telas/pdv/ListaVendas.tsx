// The sales of a period, each one's receipt again and its cancellation.
import {useState} from 'preact/hooks';

import {CaixaErro, Corte, Tabela} from '../../componentes';
import {dataHoraBr, dinheiro, hoje} from '../../formatos';
import {usarCarga, usarUltimo} from '../../ganchos/usarCarga';
import {type Id, type Venda, cmd} from '../../ponte';
import {mensagemErro} from '../../ponte/erros';
import {DialogoVenda} from './DialogoVenda';
import {somar} from './venda';

export function ListaVendas() {
  const [inicio, setInicio] = useState(hoje);
  const [fim, setFim] = useState(hoje);
  const [aberta, setAberta] = useState<Venda | null>(null);
  const [erro, setErro] = useState('');
  const carga = usarCarga(() => cmd.vendas(inicio, fim), [inicio, fim], {falha: 'manter'});
  const ultimo = usarUltimo();

  /** Reads the sale and shows it; a later click wins over an earlier answer. */
  const abrir = (id: Id) => {
    const vale = ultimo.novo();
    setErro('');
    cmd.venda(id).then(
      (v) => vale() && setAberta(v),
      (e) => vale() && setErro(mensagemErro(e)),
    );
  };
  // A failed read keeps what was listed before.
  const vendas = carga.dados;
  const vendido = somar(
    (vendas ?? []).filter((v) => v.status === 'finalizada').map((v) => v.total),
  );

  return (
    <div class="painel pdv-vendas">
      <div class="linha pdv-filtro">
        <input
          type="date"
          aria-label="Início"
          value={inicio}
          onInput={(e) => setInicio(e.currentTarget.value)}
        />
        <span>até</span>
        <input
          type="date"
          aria-label="Fim"
          value={fim}
          onInput={(e) => setFim(e.currentTarget.value)}
        />
        <span class="espaco" />
        <span>
          Total vendido: <b>{dinheiro(vendido)}</b>
        </span>
      </div>
      <CaixaErro msg={erro} />
      {!vendas ? (
        <div class="vazio">{carga.carregando ? 'Carregando...' : ''}</div>
      ) : vendas.length === 0 ? (
        <div class="vazio">Nenhuma venda no período.</div>
      ) : (
        <Tabela class="tabela clicavel" aria-label="Vendas">
          <thead>
            <tr>
              <th>Nº</th>
              <th>Quando</th>
              <th>Cliente</th>
              <th class="cede">Pagamento</th>
              <th class="cede">Vendedor</th>
              <th class="direita">Total</th>
            </tr>
          </thead>
          <tbody>
            {vendas.map((v) => (
              <tr
                key={v.id}
                class={v.status === 'cancelada' ? 'pdv-cancelada' : undefined}
                onClick={() => abrir(v.id)}
              >
                <td>
                  <b>{v.numero}</b>
                  {v.status === 'cancelada' && (
                    <>
                      {' '}
                      <span class="etiqueta st-cancelado">Cancelada</span>
                    </>
                  )}
                </td>
                <td class="texto">{dataHoraBr(v.criado_em)}</td>
                <td>
                  <Corte texto={v.cliente_nome || '—'} duasLinhas />
                </td>
                <td class="suave">
                  <Corte texto={v.formas || '—'} duasLinhas />
                </td>
                <td class="suave">
                  <Corte texto={v.usuario_nome || '—'} duasLinhas />
                </td>
                <td class="direita">{dinheiro(v.total)}</td>
              </tr>
            ))}
          </tbody>
        </Tabela>
      )}
      {aberta && (
        <DialogoVenda
          venda={aberta}
          aoCancelar={() => {
            abrir(aberta.id);
            carga.recarregar();
          }}
          aoFechar={() => {
            ultimo.esquecer();
            setAberta(null);
          }}
        />
      )}
    </div>
  );
}
