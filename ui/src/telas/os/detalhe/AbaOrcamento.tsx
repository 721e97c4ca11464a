import {useRef} from 'preact/hooks';

import {CampoDinheiro, Confirmacao, Corte, Tabela} from '../../../componentes';
import {dataHoraBr, dinheiro} from '../../../formatos';
import {DialogoItemOs} from './DialogoItemOs';
import {ETIQUETA_ESTOQUE, aprovada, recusada, travada} from './regras';
import {SeletorCatalogo} from './SeletorCatalogo';
import type {PropsAba} from './tipos';
import {usarOrcamento} from './usarAbas';

export function AbaOrcamento({os, edicao, setEdicao, acoes, ocupado}: PropsAba) {
  const o = usarOrcamento(os, acoes);
  const {item, removendo} = o;
  const bloq = travada(os);
  const rec = recusada(os);
  const editavel = !bloq && !rec;
  // After an item is added or removed the clerk goes on from the catalogue search.
  const adicionar = useRef<HTMLDivElement>(null);
  const voltarBusca = () => adicionar.current?.querySelector('input')?.focus();

  return (
    <div>
      {rec && (
        <div class="aviso">
          <b>Orçamento não aprovado</b>
          {os.recusado_em && ` em ${dataHoraBr(os.recusado_em)}`}
          {os.motivo_recusa && ` (${os.motivo_recusa})`}. Os itens abaixo não são cobrados;
          {os.taxa_diagnostico > 0
            ? ` o cliente paga só a taxa de diagnóstico de ${dinheiro(os.taxa_diagnostico)}.`
            : ' não há valor a cobrar.'}{' '}
          Para reabrir o orçamento, volte o status para Em diagnóstico.
        </div>
      )}
      <div class="painel">
        {editavel && (
          <div class="linha orcamento-adicionar" ref={adicionar}>
            <SeletorCatalogo aoEscolher={o.doCatalogo} />
            <button type="button" class="btn" onClick={() => o.avulso('servico')}>
              + Serviço avulso
            </button>
            <button type="button" class="btn" onClick={() => o.avulso('peca')}>
              + Peça avulsa
            </button>
          </div>
        )}
        {!aprovada(os) && os.itens.some((i) => i.estoque === 'reservado') && (
          <div class="pequeno suave">
            Peças do estoque ficam <b>reservadas</b> até o orçamento ser aprovado; aí são baixadas.
          </div>
        )}
        <Tabela class={editavel ? 'tabela clicavel' : 'tabela'} aria-label="Itens">
          <thead>
            <tr>
              <th>Descrição</th>
              <th>Tipo</th>
              <th class="direita">Qtd</th>
              <th class="direita">Valor unit.</th>
              <th class="direita">Desconto</th>
              <th class="direita">Total</th>
              {!bloq && <th />}
            </tr>
          </thead>
          <tbody>
            {os.itens.length === 0 && (
              <tr>
                <td colSpan={7} class="vazio">
                  Nenhum item. Busque um serviço ou peça do catálogo acima.
                </td>
              </tr>
            )}
            {os.itens.map((i) => (
              <tr
                key={i.id}
                class={rec ? 'item-recusado' : undefined}
                onClick={editavel ? () => o.abrir({...i}) : undefined}
              >
                <td>
                  <Corte texto={i.descricao} duasLinhas>
                    {i.estoque && ETIQUETA_ESTOQUE[i.estoque] && (
                      <span class={`etiqueta est-${i.estoque}`}>{ETIQUETA_ESTOQUE[i.estoque]}</span>
                    )}
                  </Corte>
                </td>
                <td>{i.tipo === 'servico' ? 'Serviço' : 'Peça'}</td>
                <td class="direita">{i.qtd}</td>
                <td class="direita">{dinheiro(i.valor_unit)}</td>
                <td class="direita">{i.desconto ? dinheiro(i.desconto) : '—'}</td>
                <td class="direita">{dinheiro(i.total)}</td>
                {!bloq && (
                  <td class="direita">
                    {!rec && (
                      <button
                        type="button"
                        class="btn mini perigo"
                        title="Remover"
                        aria-label={`Remover ${i.descricao}`}
                        onClick={(e) => {
                          e.stopPropagation();
                          o.setRemovendo(i);
                        }}
                      >
                        ×
                      </button>
                    )}
                  </td>
                )}
              </tr>
            ))}
          </tbody>
        </Tabela>
        <div class="totais-os">
          <div class="linha">
            <span>Subtotal</span>
            <span class="espaco" />
            <span>{dinheiro(os.subtotal)}</span>
          </div>
          <div class="linha">
            <span>Desconto geral</span>
            <span class="espaco" />
            {bloq ? (
              <span>{dinheiro(os.desconto)}</span>
            ) : (
              <span class="totais-campo" aria-label="Desconto geral">
                <CampoDinheiro
                  valor={edicao.desconto}
                  aoMudar={(v) => setEdicao({...edicao, desconto: v})}
                />
              </span>
            )}
          </div>
          <div class="linha totais-total">
            <span>Total</span>
            <span class="espaco" />
            <span class={rec ? 'riscado' : undefined}>
              {dinheiro(os.subtotal - edicao.desconto)}
            </span>
          </div>
          {rec && (
            <div class="linha">
              <b>A cobrar (taxa)</b>
              <span class="espaco" />
              <b>{dinheiro(os.total)}</b>
            </div>
          )}
          {edicao.desconto !== os.desconto && (
            <div class="pequeno suave">Clique em "Salvar alterações" no topo.</div>
          )}
        </div>
      </div>
      {item && (
        <DialogoItemOs
          inicial={item}
          aprovada={aprovada(os)}
          erro={o.erroItem}
          ocupado={ocupado}
          aoFechar={o.fecharItem}
          aoSalvar={async (x) => {
            if (await o.salvar(x)) voltarBusca();
          }}
        />
      )}
      {removendo && (
        <Confirmacao
          titulo="Remover item"
          botao="Remover"
          perigo
          texto={
            <>
              Remover <b>{removendo.descricao}</b>?
              {removendo.estoque === 'baixado' && ' A peça volta para o estoque (devolução).'}
              {removendo.estoque === 'reservado' && ' A reserva é liberada.'}
            </>
          }
          aoConfirmar={async (c) => {
            await o.excluir(c);
            voltarBusca();
          }}
          aoFechar={() => o.setRemovendo(null)}
        />
      )}
    </div>
  );
}
