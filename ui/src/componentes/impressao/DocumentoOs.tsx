// The four service-order documents on A4 and on the 80 mm roll.
import {type ComponentChildren, Fragment} from 'preact';

import {dinheiro, numeroOs} from '../../formatos';
import type {ItemChecklist, OsDetalhe, Textos} from '../../ponte';
import {DocumentoImpresso, type FormatoDoc, usarEmpresa} from './DocumentoImpresso';
import {LinhaCupom, LinhasTroco, TextoCupom} from './LinhaCupom';
import {recebidoETroco} from './cupom';
import {
  type IdDocumentoOs,
  condicoesDocumento,
  dataCurta,
  dataDocumento,
  descricaoAparelho,
  devolucao,
  fraseDevolucao,
  fraseGarantia,
  linhaPagamento,
  orcamentoRecusado,
  pago,
  recusada,
  respondido,
  rotuloPrioridade,
  sinalChecklist,
  taxaTexto,
  tituloDocumento,
  totalDosItens,
} from './documentosOs';

interface PropsCorpo {
  os: OsDetalhe;
  doc: IdDocumentoOs;
  condicoes: string;
}

const ou = (valor: string | null | undefined, senao: string) => (valor ?? '').trim() || senao;

function Bloco({titulo, children}: {titulo?: string; children: ComponentChildren}) {
  return (
    <div class="bloco">
      {titulo && <div class="bloco-titulo">{titulo}</div>}
      {children}
    </div>
  );
}

function Dado({
  rotulo,
  inteira,
  children,
}: {
  rotulo: string;
  inteira?: boolean;
  children: ComponentChildren;
}) {
  return (
    <div class={inteira ? 'inteira' : undefined}>
      <span class="rotulo-doc">{rotulo}</span> {children}
    </div>
  );
}

function BlocoCliente({os}: {os: OsDetalhe}) {
  const c = os.cliente;
  const telefones = [c.telefone, c.whatsapp !== c.telefone ? c.whatsapp : '']
    .map((t) => (t ?? '').trim())
    .filter(Boolean)
    .join(' / ');
  return (
    <Bloco titulo="Cliente">
      <div class="grade-doc">
        <Dado rotulo="Nome:">{c.nome}</Dado>
        <Dado rotulo={c.tipo === 'PJ' ? 'CNPJ:' : 'CPF:'}>{ou(c.cpf_cnpj, '—')}</Dado>
        <Dado rotulo="Telefone:">{telefones || '—'}</Dado>
        <Dado rotulo="E-mail:">{ou(c.email, '—')}</Dado>
        {c.endereco?.trim() && (
          <Dado rotulo="Endereço:" inteira>
            {c.endereco}
          </Dado>
        )}
      </div>
    </Bloco>
  );
}

function BlocoAparelho({os, doc}: {os: OsDetalhe; doc: IdDocumentoOs}) {
  const e = os.equipamento;
  const entrada = doc === 'entrada';
  return (
    <Bloco titulo="Aparelho">
      <div class="grade-doc">
        <Dado rotulo="Aparelho:">{descricaoAparelho(e)}</Dado>
        <Dado rotulo="Nº de série / IMEI:">{ou(e.serie_imei, '—')}</Dado>
        {entrada && <Dado rotulo="Acessórios deixados:">{ou(e.acessorios, 'nenhum')}</Dado>}
        {entrada && (
          <div>
            <span class="rotulo-doc">Prioridade:</span>{' '}
            {rotuloPrioridade[os.prioridade] ?? os.prioridade}
            {' · '}
            <span class="rotulo-doc">Previsão:</span>{' '}
            {os.previsao_entrega ? dataCurta(os.previsao_entrega) : 'a combinar'}
          </div>
        )}
        <Dado rotulo="Defeito relatado:" inteira>
          {ou(os.defeito_relatado, '—')}
        </Dado>
        {entrada && os.obs_entrada.trim() && (
          <Dado rotulo="Estado na entrada:" inteira>
            {os.obs_entrada}
          </Dado>
        )}
      </div>
    </Bloco>
  );
}

function TabelaItensA4({os, doc}: {os: OsDetalhe; doc: IdDocumentoOs}) {
  const valores = doc !== 'garantia';
  return (
    <Bloco titulo="Serviços e peças">
      <table>
        <thead>
          <tr>
            <th>Descrição</th>
            <th class="direita">Qtd</th>
            {valores && <th class="direita">Valor</th>}
            {valores && <th class="direita">Total</th>}
          </tr>
        </thead>
        <tbody>
          {os.itens.map((i) => (
            <tr key={i.id}>
              <td>
                {i.descricao}
                {valores && i.desconto > 0 && ` (desc. ${dinheiro(i.desconto)})`}
              </td>
              <td class="direita">{i.qtd}</td>
              {valores && <td class="direita">{dinheiro(i.valor_unit)}</td>}
              {valores && <td class="direita">{dinheiro(i.total)}</td>}
            </tr>
          ))}
          {valores && os.desconto > 0 && (
            <tr>
              <td colSpan={3} class="direita">
                Desconto
              </td>
              <td class="direita">-{dinheiro(os.desconto)}</td>
            </tr>
          )}
          {valores && (
            <tr class="forte">
              <td colSpan={3} class="direita">
                Total
              </td>
              <td class="direita">{dinheiro(totalDosItens(os, doc))}</td>
            </tr>
          )}
        </tbody>
      </table>
    </Bloco>
  );
}

function LinhasPagamento({os}: {os: OsDetalhe}) {
  return (
    <>
      {os.recebimentos.map((r) => (
        <Fragment key={r.id}>
          <div>{linhaPagamento(r)}</div>
          {recebidoETroco(r).map((l) => (
            <div key={l.rotulo} class="pagamento-troco">
              {l.rotulo}: {l.valor}
            </div>
          ))}
        </Fragment>
      ))}
    </>
  );
}

/** A check-list answer on paper, marked by what it means for the item (A4 and roll alike). */
function RespostaChecklist({c}: {c: ItemChecklist}) {
  const {sinal, resposta} = sinalChecklist(c.item, c.resp);
  return (
    <div>
      {sinal} {c.item}
      {resposta}
    </div>
  );
}

function Checklist({os}: {os: OsDetalhe}) {
  return (
    <Bloco titulo="Checklist de entrada">
      <div class="checklist-doc">
        {os.checklist_entrada.map((c, n) => (
          <RespostaChecklist key={n} c={c} />
        ))}
      </div>
    </Bloco>
  );
}

/** A refused estimate on A4: why nothing was done, and the fee charged instead. */
function RecusaA4({os}: {os: OsDetalhe}) {
  return (
    <>
      <div>{fraseDevolucao(os)}</div>
      <div>
        <span class="rotulo-doc">Taxa de diagnóstico:</span> {taxaTexto(os)}
      </div>
    </>
  );
}

function CorpoOsA4({os, doc, condicoes}: PropsCorpo) {
  const recusa = devolucao(os, doc);
  const entregaOuGarantia = doc === 'entrega' || doc === 'garantia';
  const blocos: ComponentChildren[] = [
    <BlocoCliente key="cliente" os={os} />,
    <BlocoAparelho key="aparelho" os={os} doc={doc} />,
    doc === 'entrada' && os.checklist_entrada.some((c) => respondido(c.resp)) && (
      <Checklist key="checklist" os={os} />
    ),
    doc === 'orcamento' && os.diagnostico.trim() && (
      <Bloco key="diagnostico" titulo="Diagnóstico">
        <div class="pre">{os.diagnostico}</div>
      </Bloco>
    ),
    entregaOuGarantia && os.laudo.trim() && (
      <Bloco key="laudo" titulo="Serviço executado">
        <div class="pre">{os.laudo}</div>
      </Bloco>
    ),
    doc !== 'entrada' && !recusa && os.itens.length > 0 && (
      <TabelaItensA4 key="itens" os={os} doc={doc} />
    ),
    orcamentoRecusado(os, doc) && (
      <Bloco key="recusa">
        <RecusaA4 os={os} />
      </Bloco>
    ),
    doc === 'entrega' && !recusa && os.recebimentos.length > 0 && (
      <Bloco key="pagamento" titulo="Pagamento">
        <LinhasPagamento os={os} />
      </Bloco>
    ),
    recusa && (
      <Bloco key="devolucao" titulo="Devolução sem reparo">
        <RecusaA4 os={os} />
        <LinhasPagamento os={os} />
      </Bloco>
    ),
    entregaOuGarantia && !recusa && (
      <Bloco key="garantia">
        <span class="forte">Garantia:</span> {fraseGarantia(os)}
      </Bloco>
    ),
    condicoes.trim() &&
      (doc === 'garantia' ? (
        <Bloco key="condicoes">
          <div class="pre">{condicoes}</div>
        </Bloco>
      ) : (
        <div key="condicoes" class="condicoes pre">
          {condicoes}
        </div>
      )),
  ].filter(Boolean);
  // The signatures go with what they sign: where the sheet must break, they never stand alone on
  // the next one.
  const ultimo = blocos.pop();
  return (
    <>
      {blocos}
      <div class="fim-doc">
        {ultimo}
        <div class="assinaturas">
          <div>
            {doc === 'orcamento' && !recusada(os)
              ? 'Aprovo o orçamento · cliente'
              : doc === 'entrega'
                ? 'Recebi o aparelho · cliente'
                : 'Assinatura do cliente'}
          </div>
          <div>{doc === 'entrada' ? 'Recebido por' : 'Responsável técnico'}</div>
        </div>
      </div>
    </>
  );
}

const Sep = () => <div class="sep" />;

function AssinaturaCupom({legenda}: {legenda: string}) {
  return (
    <div class="assinatura-cupom">
      <div>{'_'.repeat(30)}</div>
      <div>{legenda}</div>
    </div>
  );
}

function CondicoesCupom({texto}: {texto: string}) {
  return <div class="miudo pre">{texto}</div>;
}

/** A refused estimate on the roll: why, and the fee charged instead. */
function RecusaCupom({os}: {os: OsDetalhe}) {
  return (
    <>
      <div>Orçamento não aprovado{os.motivo_recusa.trim() && `: ${os.motivo_recusa}`}</div>
      <div>Taxa de diagnóstico: {taxaTexto(os)}</div>
    </>
  );
}

function DevolucaoCupom({os, condicoes}: PropsCorpo) {
  const e = os.equipamento;
  return (
    <>
      <div>Cliente: {os.cliente.nome}</div>
      <div>Aparelho: {descricaoAparelho(e)}</div>
      {e.serie_imei?.trim() && <div>IMEI/Série: {e.serie_imei}</div>}
      <Sep />
      <div class="forte">DEVOLUÇÃO SEM REPARO</div>
      <RecusaCupom os={os} />
      {os.recebimentos.map((r) => (
        <Fragment key={r.id}>
          <div>
            {pago(r) ? r.forma_nome || 'Pago' : 'A prazo'}: {dinheiro(r.valor)}
          </div>
          {recebidoETroco(r).map((l) => (
            <div key={l.rotulo} class="pagamento-troco">
              {l.rotulo}: {l.valor}
            </div>
          ))}
        </Fragment>
      ))}
      <Sep />
      <CondicoesCupom texto={condicoes} />
      <AssinaturaCupom legenda="Assinatura do cliente" />
    </>
  );
}

function CorpoOsCupom(p: PropsCorpo) {
  const {os, doc, condicoes} = p;
  if (devolucao(os, doc)) return <DevolucaoCupom {...p} />;
  const c = os.cliente;
  const e = os.equipamento;
  const telefone = ou(c.whatsapp, '') || ou(c.telefone, '');
  const respondidos = os.checklist_entrada.filter((i) => respondido(i.resp));
  const valores = doc !== 'garantia';
  return (
    <>
      <div>Cliente: {c.nome}</div>
      {telefone && <div>Tel: {telefone}</div>}
      <div>Aparelho: {descricaoAparelho(e)}</div>
      {e.serie_imei?.trim() && <div>IMEI/Série: {e.serie_imei}</div>}
      {doc === 'entrada' && <div>Acessórios: {ou(e.acessorios, 'nenhum')}</div>}
      <div>Defeito: {ou(os.defeito_relatado, '—')}</div>
      {doc === 'entrada' && os.previsao_entrega && (
        <div>Previsão: {dataCurta(os.previsao_entrega)}</div>
      )}
      {doc === 'entrada' && respondidos.length > 0 && (
        <>
          <Sep />
          {respondidos.map((c, n) => (
            <RespostaChecklist key={n} c={c} />
          ))}
        </>
      )}
      {(doc === 'entrega' || doc === 'garantia') && os.laudo.trim() && (
        <>
          <Sep />
          <div class="pre">Serviço: {os.laudo}</div>
        </>
      )}
      {doc !== 'entrada' && os.itens.length > 0 && (
        <>
          <Sep />
          {os.itens.map((i) => (
            <LinhaCupom key={i.id} valor={valores ? dinheiro(i.total) : undefined}>
              <TextoCupom texto={`${i.qtd}x ${i.descricao}`} />
            </LinhaCupom>
          ))}
          {valores && (
            <>
              <Sep />
              {os.desconto > 0 && (
                <LinhaCupom valor={`-${dinheiro(os.desconto)}`}>Desconto</LinhaCupom>
              )}
              <LinhaCupom valor={dinheiro(totalDosItens(os, doc))} forte>
                TOTAL
              </LinhaCupom>
              {doc === 'entrega' &&
                os.recebimentos.map((r) => (
                  <Fragment key={r.id}>
                    <LinhaCupom valor={dinheiro(r.valor)}>
                      {pago(r)
                        ? r.forma_nome || 'Pago'
                        : `A prazo (${r.vencimento ? dataCurta(r.vencimento) : ''})`}
                    </LinhaCupom>
                    <LinhasTroco pagamento={r} />
                  </Fragment>
                ))}
            </>
          )}
        </>
      )}
      {orcamentoRecusado(os, doc) && (
        <>
          <Sep />
          <RecusaCupom os={os} />
        </>
      )}
      {(doc === 'entrega' || doc === 'garantia') && (
        <div>
          Garantia: {os.garantia_dias} dias
          {os.garantia_ate && ` até ${dataCurta(os.garantia_ate)}`}
        </div>
      )}
      {condicoes.trim() && (
        <>
          <Sep />
          <CondicoesCupom texto={condicoes} />
        </>
      )}
      <AssinaturaCupom
        legenda={
          doc === 'orcamento' && !recusada(os) ? 'Aprovo o orçamento' : 'Assinatura do cliente'
        }
      />
    </>
  );
}

export interface PropsDocumentoOs {
  os: OsDetalhe;
  doc: IdDocumentoOs;
  formato: FormatoDoc;
  textos: Textos;
}

/** One service-order document inside the print frame. */
export function DocumentoOs({os, doc, formato, textos}: PropsDocumentoOs) {
  const empresa = usarEmpresa();
  const condicoes = condicoesDocumento(os, doc, textos, empresa);
  const Corpo = formato === 'cupom' ? CorpoOsCupom : CorpoOsA4;
  return (
    <DocumentoImpresso
      formato={formato}
      doisPapeis
      titulo={tituloDocumento(os, doc)}
      numero={`OS nº ${numeroOs(os.numero)}`}
      data={dataDocumento(os, doc)}
    >
      <Corpo os={os} doc={doc} condicoes={condicoes} />
    </DocumentoImpresso>
  );
}
