// The purchase order's dialog, drawn from its state (usarPedido).
import {useRef} from 'preact/hooks';

import {
  CaixaErro,
  CaixaOk,
  Campo,
  CampoDinheiro,
  CampoInteiro,
  Confirmacao,
  Corte,
  Modal,
  RodapeDialogo,
  SelectNome,
  Tabela,
} from '../../componentes';
import {seguinteDe} from '../../componentes/foco';
import {dataHoraBr, dinheiro} from '../../formatos';
import {fornecedorPadrao, maximos} from '../../ponte';
import {DialogoRecebimento} from './DialogoRecebimento';
import {EtiquetaCompra} from './EtiquetaCompra';
import {FormFornecedor} from './FormFornecedor';
import {type LinhaPedido, subtotal, totalPedido} from './pedido';
import {SeletorProduto} from './SeletorProduto';
import type {EstadoPedido} from './usarPedido';

// Not a DialogoFormulario: the supplier form and the receiving dialog, forms themselves, open inside
// its body, and its three saving actions leave Enter no one meaning.
export function VistaPedido({e, aoFechar}: {e: EstadoPedido; aoFechar: () => void}) {
  const {compra, cab, linhas, edita, ocupado} = e;
  const fornecedor = useRef<HTMLDivElement>(null);
  return (
    <Modal
      titulo={compra ? `Pedido de compra nº ${compra.numero}` : 'Novo pedido de compra'}
      largo
      classe="modal-compra"
      aoFechar={aoFechar}
      rodape={
        <RodapeDialogo
          esquerda={
            compra &&
            edita && (
              <button type="button" class="btn perigo" onClick={() => e.setCancelando(true)}>
                Cancelar pedido
              </button>
            )
          }
          acoes={
            <>
              {edita && (
                <button type="button" class="btn" disabled={ocupado} onClick={e.salvar}>
                  Salvar
                </button>
              )}
              {e.podeEnviar && (
                <button type="button" class="btn" disabled={ocupado} onClick={e.salvarEEnviar}>
                  Salvar e marcar enviado
                </button>
              )}
            </>
          }
          fechar="Fechar"
          fecharAntes
          rotulo="Receber mercadoria"
          desativado={ocupado}
          aoConfirmar={e.podeReceber ? e.receber : undefined}
          aoFechar={aoFechar}
        />
      }
    >
      <CaixaErro msg={e.erro} />
      <CaixaOk msg={e.ok} />
      {e.lendo ? (
        <div class="vazio">{e.erro ? '' : 'Carregando...'}</div>
      ) : (
        <div class="formulario">
          {compra && (
            <div class="suave">
              Situação: <EtiquetaCompra status={compra.status} /> · criado por{' '}
              {compra.usuario_nome || '—'} em {dataHoraBr(compra.criado_em)}
              {compra.numero_nota_fornecedor && ` · NF ${compra.numero_nota_fornecedor}`}
            </div>
          )}
          <div class="grade compra-cabecalho">
            <Campo rotulo="Fornecedor *">
              <div class="compra-fornecedor" ref={fornecedor}>
                <SelectNome
                  aria-label="Fornecedor"
                  escolhido={
                    e.fornecedores.find((f) => f.id === cab.fornecedor_id)?.nome ?? 'Escolha...'
                  }
                  disabled={!edita}
                  value={String(cab.fornecedor_id)}
                  onChange={(ev) => e.mudar({fornecedor_id: Number(ev.currentTarget.value)})}
                >
                  <option value="0">Escolha...</option>
                  {e.fornecedores.map((f) => (
                    <option key={f.id} value={String(f.id)}>
                      {f.nome}
                    </option>
                  ))}
                </SelectNome>
                {edita && (
                  <button type="button" class="btn mini" onClick={() => e.setNovoFornecedor(true)}>
                    + Novo
                  </button>
                )}
              </div>
            </Campo>
            <Campo rotulo="Previsão de entrega">
              <input
                type="date"
                disabled={!edita}
                value={cab.previsao ?? ''}
                onInput={(ev) => e.mudar({previsao: ev.currentTarget.value || null})}
              />
            </Campo>
          </div>
          <div class="compra-secao">
            <span>Itens</span>
            {edita && (
              <>
                <button type="button" class="btn mini" disabled={ocupado} onClick={e.sugerir}>
                  Adicionar sugestão (abaixo do mínimo)
                </button>
                <SeletorProduto aoEscolher={e.adicionar} />
              </>
            )}
          </div>
          <LinhasPedido
            linhas={linhas}
            edita={edita}
            aoMudar={e.mudarLinha}
            aoRemover={e.removerLinha}
          />
          <div class="compra-rodape">
            <Campo rotulo="Observações">
              <textarea
                rows={4}
                maxLength={maximos.CompraIn.observacoes}
                disabled={!edita}
                value={cab.observacoes}
                onInput={(ev) => e.mudar({observacoes: ev.currentTarget.value})}
              />
            </Campo>
            <div class="compra-totais">
              <span>Subtotal</span>
              <span class="direita">{dinheiro(subtotal(linhas))}</span>
              <span>Frete</span>
              {edita ? (
                <label>
                  <span class="est-oculto">Frete</span>
                  <CampoDinheiro valor={cab.frete} aoMudar={(frete) => e.mudar({frete})} />
                </label>
              ) : (
                <span class="direita">{dinheiro(cab.frete)}</span>
              )}
              <span>Desconto</span>
              {edita ? (
                <label>
                  <span class="est-oculto">Desconto</span>
                  <CampoDinheiro valor={cab.desconto} aoMudar={(desconto) => e.mudar({desconto})} />
                </label>
              ) : (
                <span class="direita">{dinheiro(cab.desconto)}</span>
              )}
              <span class="compra-total">Total</span>
              <span class="compra-total" aria-label="Total do pedido">
                {dinheiro(totalPedido(linhas, cab.frete, cab.desconto))}
              </span>
            </div>
          </div>
        </div>
      )}
      {e.novoFornecedor && (
        <FormFornecedor
          inicial={fornecedorPadrao()}
          aoFechar={() => e.setNovoFornecedor(false)}
          aoSalvar={(id) => {
            // The new supplier is the order's: the clerk goes on to the field after it.
            if (fornecedor.current) seguinteDe(fornecedor.current)?.focus();
            e.fornecedorSalvo(id);
          }}
        />
      )}
      {e.recebendo && (
        <DialogoRecebimento
          compra={e.recebendo}
          aoFechar={e.fecharRecebimento}
          aoRecebido={e.recebido}
        />
      )}
      {e.cancelando && compra && (
        <Confirmacao
          titulo="Cancelar pedido"
          perigo
          botao="Cancelar pedido"
          texto={`Cancelar o pedido nº ${compra.numero}? Ele continua na lista como cancelado.`}
          aoConfirmar={e.cancelar}
          aoFechar={() => e.setCancelando(false)}
        />
      )}
    </Modal>
  );
}

export function LinhasPedido({
  linhas,
  edita,
  aoMudar,
  aoRemover,
}: {
  linhas: LinhaPedido[];
  edita: boolean;
  aoMudar: (indice: number, campos: Partial<LinhaPedido>) => void;
  aoRemover: (indice: number) => void;
}) {
  if (!linhas.length) {
    return <div class="vazio">Busque um produto acima para adicionar.</div>;
  }
  return (
    <Tabela class="tabela" aria-label="Itens do pedido">
      <thead>
        <tr>
          <th>Produto</th>
          <th class="direita compra-col-qtd">Qtd</th>
          {!edita && <th class="direita">Recebido</th>}
          <th class="direita compra-col-custo">Custo unit.</th>
          <th class="direita">Total</th>
          {edita && <th />}
        </tr>
      </thead>
      <tbody>
        {linhas.map((l, i) => (
          <tr key={l.catalogo_id}>
            {/* Beside the fields and the figures, a long name takes two lines before it is cut. */}
            <td>
              <Corte texto={l.nome} duasLinhas />
            </td>
            <td class="direita est-tabela-campo">
              {edita ? (
                <label>
                  <span class="est-oculto">Qtd: {l.nome}</span>
                  <CampoInteiro
                    valor={l.qtd_pedida}
                    min={1}
                    aoMudar={(qtd_pedida) => aoMudar(i, {qtd_pedida})}
                  />
                </label>
              ) : (
                l.qtd_pedida
              )}
            </td>
            {!edita && <td class="direita">{l.qtd_recebida}</td>}
            <td class="direita est-tabela-campo">
              {edita ? (
                <label>
                  <span class="est-oculto">Custo unit.: {l.nome}</span>
                  <CampoDinheiro
                    valor={l.custo_unit}
                    aoMudar={(custo_unit) => aoMudar(i, {custo_unit})}
                  />
                </label>
              ) : (
                dinheiro(l.custo_unit)
              )}
            </td>
            <td class="direita">{dinheiro(l.qtd_pedida * l.custo_unit)}</td>
            {edita && (
              <td class="direita">
                <button
                  type="button"
                  class="btn mini link compra-remover"
                  title="Remover"
                  aria-label={`Remover ${l.nome}`}
                  onClick={() => aoRemover(i)}
                >
                  ×
                </button>
              </td>
            )}
          </tr>
        ))}
      </tbody>
    </Tabela>
  );
}
