import {useState} from 'preact/hooks';

import {CaixaErro, Corte, SelectNome, Tabela} from '../../componentes';
import {AreaImpressao, DocumentoImpresso, TabelaFolha, imprimir} from '../../componentes/impressao';
import {dataBr, dinheiro, hoje, inicioMes, numeroOs} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Id, type RelComissoes, cmd} from '../../ponte';
import type {PropsTela} from '../tela';
import {Periodo} from './Periodo';
import {regraComissao} from './calculos';
import '../financeiro/financeiro.css';

export function TelaComissoes(_: PropsTela) {
  const {sessao, abrirOs} = usarPrincipal();
  const admin = sessao.perfil === 'administrador';
  const [inicio, setInicio] = useState(inicioMes);
  const [fim, setFim] = useState(hoje);
  const [tecnico, setTecnico] = useState<Id | null>(null);
  const usuarios = usarCarga(() => (admin ? cmd.usuariosAtivos() : Promise.resolve([])), [admin], {
    falha: 'vazia',
  });
  const carga = usarCarga(
    () => cmd.relComissoes(inicio, fim, admin ? tecnico : null),
    [inicio, fim, tecnico, admin],
    {falha: 'mostrar'},
  );
  const rel = carga.dados;

  return (
    <div class="tela-relatorios">
      <div class="topo">
        <div>
          <h1>Comissões</h1>
          <div class="suave">
            Calculadas sobre as OS <b>entregues</b> no período.
          </div>
        </div>
        <div class="topo-acoes">
          <button type="button" class="btn" disabled={!rel} onClick={imprimir}>
            Imprimir
          </button>
        </div>
      </div>
      <CaixaErro msg={carga.erro} />
      <div class="linha filtro-relatorio">
        <Periodo inicio={inicio} fim={fim} aoMudarInicio={setInicio} aoMudarFim={setFim} />
        {admin && (
          <SelectNome
            aria-label="Técnico"
            escolhido={usuarios.dados?.find((u) => u.id === tecnico)?.nome ?? 'Todos os técnicos'}
            value={tecnico ?? ''}
            onChange={(e) => {
              const v = e.currentTarget.value;
              setTecnico(v ? Number(v) : null);
            }}
          >
            <option value="">Todos os técnicos</option>
            {usuarios.dados?.map((u) => (
              <option key={u.id} value={u.id}>
                {u.nome}
              </option>
            ))}
          </SelectNome>
        )}
      </div>
      {rel && (
        <>
          <ConteudoComissoes
            rel={rel}
            comTecnico={admin}
            aoAbrir={admin ? (id) => abrirOs(id) : undefined}
          />
          <AreaImpressao formato="a4">
            <DocumentoImpresso
              formato="a4"
              titulo="Relatório de comissões"
              numero={`${dataBr(inicio)} a ${dataBr(fim)}`}
            >
              <div class="folha-relatorio">
                {rel.por_tecnico.map((t) => (
                  <div key={t.usuario_id}>
                    <b>{t.tecnico}:</b> {t.qtd_os} OS · {dinheiro(t.total)}
                  </div>
                ))}
                <TabelaComissoes rel={rel} comTecnico={admin} impressa />
              </div>
            </DocumentoImpresso>
          </AreaImpressao>
        </>
      )}
    </div>
  );
}

export interface PropsConteudoComissoes {
  rel: RelComissoes;
  /** The administrator's view: the technician column. */
  comTecnico: boolean;
  /** Opens the order of a row; absent: rows are not clickable. */
  aoAbrir?: (osId: Id) => void;
}

export function ConteudoComissoes({rel, comTecnico, aoAbrir}: PropsConteudoComissoes) {
  return (
    <>
      {rel.por_tecnico.length === 0 ? (
        <div class="painel vazio">Nenhuma OS entregue com técnico no período.</div>
      ) : (
        <div class="cartoes linha-cartoes">
          {rel.por_tecnico.map((t) => (
            <div key={t.usuario_id} class="cartao">
              <div class="cartao-rotulo">
                {t.tecnico} · {t.qtd_os} OS
              </div>
              <div class="cartao-valor">{dinheiro(t.total)}</div>
            </div>
          ))}
        </div>
      )}
      {rel.linhas.length > 0 && (
        <div class="painel">
          <TabelaComissoes rel={rel} comTecnico={comTecnico} aoAbrir={aoAbrir} />
        </div>
      )}
    </>
  );
}

function TabelaComissoes({
  rel,
  comTecnico,
  aoAbrir,
  impressa,
}: PropsConteudoComissoes & {impressa?: boolean}) {
  if (rel.linhas.length === 0) return null;
  // On screen, in a narrow window, the order and the rule stand under the date and the commission;
  // on paper every column stays.
  const larga = impressa ? undefined : 'so-larga';
  const classeRegra = (fixo: boolean) => (fixo ? `suave ${larga ?? ''}`.trim() : larga);
  const cabecalho = (
    <tr>
      <th>Entrega</th>
      <th class={larga}>OS</th>
      <th>Cliente</th>
      {comTecnico && <th>Técnico</th>}
      <th class="direita">Total OS</th>
      <th class="direita">Base</th>
      <th class={larga}>Regra</th>
      <th class="direita">Comissão</th>
    </tr>
  );
  const linhas = rel.linhas.map((l) => (
    <tr key={`${l.os_id}-${l.usuario_id}`} onClick={aoAbrir ? () => aoAbrir(l.os_id) : undefined}>
      <td>
        {dataBr(l.data_entrega)}
        {/* Where the columns of the order and of the rule give their room to the names. */}
        {!impressa && <div class="pequeno suave so-estreita">OS {numeroOs(l.numero)}</div>}
      </td>
      <td class={larga}>{numeroOs(l.numero)}</td>
      {/* Beside the figures, a long name takes two lines before it is cut. */}
      <td>
        <Corte texto={l.cliente_nome} duasLinhas />
      </td>
      {comTecnico && (
        <td>
          <Corte texto={l.tecnico} duasLinhas />
        </td>
      )}
      <td class="direita">{dinheiro(l.total_os)}</td>
      <td class="direita">{dinheiro(l.base)}</td>
      <td class={classeRegra(l.comissao_tipo === 'fixo')}>{regraComissao(l)}</td>
      <td class="direita">
        {dinheiro(l.valor)}
        {!impressa && <div class="pequeno suave so-estreita">{regraComissao(l)}</div>}
      </td>
    </tr>
  ));
  const total = (
    <tr>
      {/* Cell for cell under the columns, so that those left out in a narrow window go. */}
      <td>
        <b>Total</b>
      </td>
      <td class={larga} />
      <td colSpan={comTecnico ? 4 : 3} />
      <td class={larga} />
      <td class="direita">
        <b>{dinheiro(rel.total)}</b>
      </td>
    </tr>
  );
  // On paper its last rows go with the total and the footer.
  if (impressa) {
    return (
      <TabelaFolha
        classe="tabela"
        rotulo="Comissões"
        cabecalho={cabecalho}
        linhas={linhas}
        fecho={total}
      />
    );
  }
  return (
    <Tabela class={aoAbrir ? 'tabela clicavel' : 'tabela'} aria-label="Comissões">
      <thead>{cabecalho}</thead>
      <tbody>{linhas}</tbody>
      <tfoot>{total}</tfoot>
    </Tabela>
  );
}
