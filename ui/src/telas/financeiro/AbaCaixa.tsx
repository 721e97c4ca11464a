import {useState} from 'preact/hooks';

import {CaixaErro, Campo, CampoDinheiro, Corte, DialogoFormulario, Tabela} from '../../componentes';
import {AreaImpressao, DocumentoImpresso, TabelaFolha, imprimir} from '../../componentes/impressao';
import {dataBr, dinheiro, dinheiroMenos, hoje} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarAcao, usarAcoes} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {
  type CaixaDia,
  type Id,
  type LinhaCaixa,
  type TipoMovimentoCaixa,
  cmd,
  maximosComandos,
} from '../../ponte';
import {sinalLinha, somarDias} from './contas';

/** The cash register of one day: its lines, totals per method, supplies and withdrawals. */
export function AbaCaixa() {
  const {sessao} = usarPrincipal();
  const [dia, setDia] = useState(hoje());
  const [movimento, setMovimento] = useState<TipoMovimentoCaixa | null>(null);
  const carga = usarCarga(() => cmd.caixaDia(dia), [dia], {falha: 'mostrar'});
  // No confirmation and no error text: the day read again shows what happened.
  const exclusao = usarAcoes(async (c, id: Id) => {
    await c.caixaMovimentoExcluir(id).catch(() => undefined);
    carga.recarregar();
  });
  const excluir = (id: Id) => void exclusao.rodar(`excluir-${id}`, id);

  return (
    <div>
      <CaixaErro msg={carga.erro} />
      {carga.dados && (
        <>
          <div class="linha filtro-caixa">
            <button
              type="button"
              class="btn"
              title="Dia anterior"
              onClick={() => setDia(somarDias(dia, -1))}
            >
              ‹
            </button>
            <input
              type="date"
              aria-label="Dia"
              value={dia}
              onChange={(e) => {
                if (e.currentTarget.value) setDia(e.currentTarget.value);
              }}
            />
            <button
              type="button"
              class="btn"
              title="Próximo dia"
              disabled={dia >= hoje()}
              onClick={() => setDia(somarDias(dia, 1))}
            >
              ›
            </button>
            <div class="espaco" />
            <button type="button" class="btn" onClick={() => setMovimento('suprimento')}>
              + Suprimento
            </button>
            <button type="button" class="btn" onClick={() => setMovimento('sangria')}>
              − Sangria
            </button>
            <button type="button" class="btn" onClick={imprimir}>
              Imprimir
            </button>
          </div>
          <ConteudoCaixa
            caixa={carga.dados}
            dia={dia}
            aoExcluir={sessao.perfil === 'administrador' ? excluir : undefined}
          />
          <AreaImpressao formato="a4">
            <DocumentoImpresso formato="a4" titulo="Caixa do dia" numero={dataBr(dia)}>
              <FolhaCaixa caixa={carga.dados} />
            </DocumentoImpresso>
          </AreaImpressao>
        </>
      )}
      {movimento && (
        <DialogoMovimento
          tipo={movimento}
          dia={dia}
          aoFechar={() => setMovimento(null)}
          aoLancar={() => {
            setMovimento(null);
            carga.recarregar();
          }}
        />
      )}
    </div>
  );
}

const liquidoDia = (c: CaixaDia) => c.total_entradas - c.total_taxas - c.total_saidas;

function ValorLinha({linha}: {linha: LinhaCaixa}) {
  return sinalLinha(linha.tipo) > 0 ? (
    <span class="positivo">{dinheiro(linha.valor)}</span>
  ) : (
    <span class="negativo">{dinheiroMenos(linha.valor)}</span>
  );
}

export interface PropsConteudoCaixa {
  caixa: CaixaDia;
  dia: string;
  /** Deletes a supply or withdrawal; absent for profiles that may not. */
  aoExcluir?: (id: Id) => void;
}

/** The day as drawn on screen: cards, the lines and the totals per method. */
export function ConteudoCaixa({caixa, dia, aoExcluir}: PropsConteudoCaixa) {
  return (
    <>
      <div class="grade g4 cartoes">
        <div class="cartao">
          <div class="cartao-rotulo">Entradas</div>
          <div class="cartao-valor positivo">{dinheiro(caixa.total_entradas)}</div>
          {caixa.total_taxas > 0 && (
            <div class="pequeno suave">
              taxas {dinheiroMenos(caixa.total_taxas)} · líquido{' '}
              {dinheiro(caixa.total_entradas - caixa.total_taxas)}
            </div>
          )}
        </div>
        <div class="cartao">
          <div class="cartao-rotulo">Saídas (contas pagas)</div>
          <div class="cartao-valor negativo">{dinheiro(caixa.total_saidas)}</div>
        </div>
        <div class="cartao">
          <div class="cartao-rotulo">Saldo líquido do dia</div>
          <div class="cartao-valor">{dinheiro(liquidoDia(caixa))}</div>
          <div class="pequeno suave">entradas − taxas − saídas</div>
        </div>
        <div class="cartao">
          <div class="cartao-rotulo">Dinheiro na gaveta</div>
          <div class="cartao-valor">{dinheiro(caixa.dinheiro_em_caixa)}</div>
        </div>
      </div>
      <div class="caixa-colunas">
        <div class="painel">
          {caixa.movimentos.length === 0 ? (
            <div class="vazio">Nenhum movimento em {dataBr(dia)}.</div>
          ) : (
            <Tabela class="tabela" aria-label="Movimentos do dia">
              <thead>
                <tr>
                  <th>Hora</th>
                  <th>Descrição</th>
                  <th>Forma</th>
                  <th class="direita">Valor</th>
                  <th />
                </tr>
              </thead>
              <tbody>
                {caixa.movimentos.map((l, i) => (
                  <tr key={l.caixa_id ?? `l${i}`}>
                    <td class={l.hora ? undefined : 'suave'}>{l.hora || '—'}</td>
                    <td>
                      <Corte texto={l.descricao} duasLinhas />
                    </td>
                    <td>{l.forma_nome}</td>
                    <td class="direita">
                      <ValorLinha linha={l} />
                    </td>
                    <td class="direita">
                      {l.caixa_id !== null && aoExcluir && (
                        <button
                          type="button"
                          class="btn mini perigo"
                          title="Excluir"
                          aria-label={`Excluir ${l.descricao}`}
                          onClick={() => aoExcluir(l.caixa_id!)}
                        >
                          ×
                        </button>
                      )}
                    </td>
                  </tr>
                ))}
              </tbody>
            </Tabela>
          )}
        </div>
        <div class="painel por-forma">
          <div class="painel-titulo">Por forma de pagamento</div>
          {caixa.por_forma.length === 0 && <div class="suave">—</div>}
          {caixa.por_forma.map((f) => (
            <div key={f.forma_nome} class="forma-linha">
              <div class="linha">
                <span>{f.forma_nome}</span>
                <span class="espaco" />
                <span class="positivo">{dinheiro(f.entradas)}</span>
                {f.saidas > 0 && <span class="negativo"> {dinheiroMenos(f.saidas)}</span>}
              </div>
              {f.taxas > 0 && (
                <div class="pequeno suave">
                  taxa {dinheiroMenos(f.taxas)} · líquido {dinheiro(f.entradas - f.taxas)}
                </div>
              )}
            </div>
          ))}
          {caixa.total_taxas > 0 && (
            <div class="linha forma-linha">
              <span>Taxas das maquininhas</span>
              <span class="espaco" />
              <span class="negativo">{dinheiroMenos(caixa.total_taxas)}</span>
            </div>
          )}
          <div class="linha forma-linha separada">
            <span>Suprimentos</span>
            <span class="espaco" />
            <span>{dinheiro(caixa.suprimentos)}</span>
          </div>
          <div class="linha forma-linha">
            <span>Sangrias</span>
            <span class="espaco" />
            <span>{dinheiroMenos(caixa.sangrias)}</span>
          </div>
          <p class="pequeno suave">
            Dinheiro na gaveta = suprimentos + recebido em dinheiro − pago em dinheiro − sangrias.
            Confira com a contagem no fim do dia.
          </p>
        </div>
      </div>
    </>
  );
}

/** The A4 sheet of the end-of-day check: its last lines go with the totals and signatures. */
export function FolhaCaixa({caixa}: {caixa: CaixaDia}) {
  return (
    <div class="folha-caixa">
      <TabelaFolha
        cabecalho={
          <tr>
            <th>Hora</th>
            <th>Descrição</th>
            <th>Forma</th>
            <th class="direita">Valor</th>
          </tr>
        }
        linhas={caixa.movimentos.map((l, i) => (
          <tr key={i}>
            <td>{l.hora}</td>
            <td>{l.descricao}</td>
            <td>{l.forma_nome}</td>
            <td class="direita">
              {sinalLinha(l.tipo) < 0 ? dinheiroMenos(l.valor) : dinheiro(l.valor)}
            </td>
          </tr>
        ))}
        depois={
          <div class="fim-doc">
            <div class="folha-totais">
              {caixa.por_forma.map((f) => (
                <div key={f.forma_nome}>
                  <b>{f.forma_nome}:</b> entradas {dinheiro(f.entradas)}
                  {f.taxas !== 0 &&
                    ` · taxa ${dinheiro(f.taxas)} · líquido ${dinheiro(f.entradas - f.taxas)}`}
                  {f.saidas !== 0 && ` · saídas ${dinheiro(f.saidas)}`}
                </div>
              ))}
              <div>
                <b>Entradas:</b> {dinheiro(caixa.total_entradas)} · <b>Taxas:</b>{' '}
                {dinheiro(caixa.total_taxas)} · <b>Saídas:</b> {dinheiro(caixa.total_saidas)} ·{' '}
                <b>Saldo líquido:</b> {dinheiro(liquidoDia(caixa))}
              </div>
              <div>
                <b>Dinheiro na gaveta:</b> {dinheiro(caixa.dinheiro_em_caixa)} (suprimentos{' '}
                {dinheiro(caixa.suprimentos)}, sangrias {dinheiro(caixa.sangrias)})
              </div>
            </div>
            <div class="assinaturas">
              <div>Conferido por</div>
              <div>Responsável</div>
            </div>
          </div>
        }
      />
    </div>
  );
}

const TITULOS: Record<TipoMovimentoCaixa, string> = {
  suprimento: 'Suprimento (dinheiro que entra na gaveta)',
  sangria: 'Sangria (dinheiro retirado da gaveta)',
};

function DialogoMovimento(p: {
  tipo: TipoMovimentoCaixa;
  dia: string;
  aoFechar: () => void;
  aoLancar: () => void;
}) {
  const [valor, setValor] = useState(0);
  const [descricao, setDescricao] = useState('');
  const acao = usarAcao(async (c) => {
    await c.caixaMovimento(p.dia, p.tipo, valor, descricao);
    p.aoLancar();
  });
  return (
    <DialogoFormulario titulo={TITULOS[p.tipo]} acao={acao} rotulo="Lançar" aoFechar={p.aoFechar}>
      <Campo rotulo="Valor">
        <CampoDinheiro valor={valor} aoMudar={setValor} autoFocus />
      </Campo>
      <Campo rotulo="Descrição">
        <input
          type="text"
          maxLength={maximosComandos.caixa_movimento.descricao}
          placeholder={p.tipo === 'suprimento' ? 'Troco inicial' : 'Depósito no banco'}
          value={descricao}
          onInput={(e) => setDescricao(e.currentTarget.value)}
        />
      </Campo>
    </DialogoFormulario>
  );
}
