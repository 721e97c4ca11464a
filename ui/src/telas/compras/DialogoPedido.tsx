import {useEffect, useState} from 'preact/hooks';

import {
  CaixaErro,
  CaixaOk,
  Campo,
  CampoDinheiro,
  CampoInteiro,
  Confirmacao,
  Corte,
  Modal,
} from '../../componentes';
import {dataHoraBr, dinheiro} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Compra, type Id, cmd, fornecedorPadrao} from '../../ponte';
import {DialogoRecebimento} from './DialogoRecebimento';
import {EtiquetaCompra} from './EtiquetaCompra';
import {FormFornecedor} from './FormFornecedor';
import {
  CABECALHO_NOVO,
  type CabecalhoPedido,
  type LinhaPedido,
  adicionarProduto,
  adicionarSugestao,
  argumentoSalvar,
  cabecalhoDe,
  editavel,
  linhasDe,
  subtotal,
  totalPedido,
} from './pedido';
import {SeletorProduto} from './SeletorProduto';

export const ERRO_SEM_FORNECEDOR = 'Escolha o fornecedor.';

/** A purchase order: prepared, saved, sent, received in deliveries or cancelled. */
export function DialogoPedido({id: idInicial, aoFechar}: {id: Id | null; aoFechar: () => void}) {
  const fornecedores = usarCarga(() => cmd.fornecedores(''), [], {falha: 'manter'});
  const [compra, setCompra] = useState<Compra | null>(null);
  const [cab, setCab] = useState<CabecalhoPedido>(CABECALHO_NOVO);
  const [linhas, setLinhas] = useState<LinhaPedido[]>([]);
  const [ok, setOk] = useState('');
  const [lendo, setLendo] = useState(idInicial !== null);
  const [novoFornecedor, setNovoFornecedor] = useState(false);
  const [recebendo, setRecebendo] = useState<Compra | null>(null);
  const [cancelando, setCancelando] = useState(false);
  const acao = usarAcao((passo: () => Promise<void>) => passo());
  const mudar = (campos: Partial<CabecalhoPedido>) => setCab((a) => ({...a, ...campos}));

  const ler = async (id: Id): Promise<Compra> => {
    const c = await cmd.compra(id);
    setCompra(c);
    setCab(cabecalhoDe(c));
    setLinhas(linhasDe(c));
    return c;
  };
  useEffect(() => {
    if (idInicial === null) return;
    // A failed read leaves only its error: an order never shown is never saved over.
    void acao.rodar(async () => {
      await ler(idInicial);
      setLendo(false);
    });
  }, [idInicial]);

  const status = compra?.status ?? null;
  const edita = !lendo && editavel(status);
  const salvo = compra !== null;

  /** Saves the order as on screen and reads it back; the order's id from then on. */
  const salvar = async (): Promise<Compra> => {
    setOk('');
    acao.setErro('');
    if (!cab.fornecedor_id) throw ERRO_SEM_FORNECEDOR;
    const id = await cmd.compraSalvar(argumentoSalvar(cab, linhas));
    return ler(id);
  };
  const rodar = (passo: () => Promise<void>) => void acao.rodar(passo);
  const adicionar = (passo: (l: LinhaPedido[]) => LinhaPedido[]) => setLinhas((l) => passo(l));

  const sugestao = async () => {
    setOk('');
    const precisam = (await cmd.sugestaoCompra()).filter((s) => s.sugerido > 0);
    if (!precisam.length) {
      setOk('Nenhum item precisa ser comprado agora.');
      return;
    }
    const catalogo = await cmd.catalogo({tipo: 'produto'});
    adicionar((l) => adicionarSugestao(l, precisam, catalogo));
  };

  const titulo = salvo ? `Pedido de compra nº ${compra.numero}` : 'Novo pedido de compra';
  const podeReceber =
    !lendo &&
    (status === null || status === 'rascunho' || status === 'enviado' || status === 'parcial') &&
    linhas.length > 0;

  return (
    <Modal
      titulo={titulo}
      largo
      classe="modal-compra"
      aoFechar={aoFechar}
      rodape={
        <>
          {salvo && edita && (
            <button
              type="button"
              class="btn perigo est-esquerda"
              onClick={() => setCancelando(true)}
            >
              Cancelar pedido
            </button>
          )}
          <button type="button" class="btn" onClick={aoFechar}>
            Fechar
          </button>
          {edita && (
            <button
              type="button"
              class="btn"
              disabled={acao.rodando}
              onClick={() =>
                rodar(async () => {
                  await salvar();
                  setOk('Pedido salvo.');
                })
              }
            >
              Salvar
            </button>
          )}
          {!lendo && (status === null || status === 'rascunho') && (
            <button
              type="button"
              class="btn"
              disabled={acao.rodando}
              onClick={() =>
                rodar(async () => {
                  const c = await salvar();
                  await cmd.compraEnviar(c.id);
                  await ler(c.id);
                  setOk('Pedido marcado como enviado ao fornecedor.');
                })
              }
            >
              Salvar e marcar enviado
            </button>
          )}
          {podeReceber && (
            <button
              type="button"
              class="btn primario"
              disabled={acao.rodando}
              onClick={() =>
                rodar(async () => {
                  setRecebendo(edita ? await salvar() : compra);
                })
              }
            >
              Receber mercadoria
            </button>
          )}
        </>
      }
    >
      <CaixaErro msg={acao.erro} />
      <CaixaOk msg={ok} />
      {lendo ? (
        <div class="vazio">{acao.erro ? '' : 'Carregando...'}</div>
      ) : (
        <div class="formulario">
          {compra && (
            <div class="suave">
              Situação: <EtiquetaCompra status={compra.status} /> · criado por{' '}
              {compra.usuario_nome || '—'} em {dataHoraBr(compra.criado_em)}
              {compra.numero_nota_fornecedor && ` · NF ${compra.numero_nota_fornecedor}`}
            </div>
          )}
          <div class="grade g2">
            <Campo rotulo="Fornecedor *">
              <div class="compra-fornecedor">
                <select
                  aria-label="Fornecedor"
                  // A long name may be cut in the field: whole in its title.
                  title={fornecedores.dados?.find((f) => f.id === cab.fornecedor_id)?.nome}
                  disabled={!edita}
                  value={String(cab.fornecedor_id)}
                  onChange={(e) => mudar({fornecedor_id: Number(e.currentTarget.value)})}
                >
                  <option value="0">Escolha...</option>
                  {(fornecedores.dados ?? []).map((f) => (
                    <option key={f.id} value={String(f.id)}>
                      {f.nome}
                    </option>
                  ))}
                </select>
                {edita && (
                  <button type="button" class="btn mini" onClick={() => setNovoFornecedor(true)}>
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
                onInput={(e) => mudar({previsao: e.currentTarget.value || null})}
              />
            </Campo>
          </div>
          <div class="compra-secao">
            <span>Itens</span>
            {edita && (
              <>
                <button
                  type="button"
                  class="btn mini"
                  disabled={acao.rodando}
                  onClick={() => rodar(sugestao)}
                >
                  Adicionar sugestão (abaixo do mínimo)
                </button>
                <SeletorProduto
                  aoEscolher={(item) => adicionar((l) => adicionarProduto(l, item, 1))}
                />
              </>
            )}
          </div>
          <LinhasPedido
            linhas={linhas}
            edita={edita}
            aoMudar={(i, campos) =>
              setLinhas((l) => l.map((x, j) => (j === i ? {...x, ...campos} : x)))
            }
            aoRemover={(i) => setLinhas((l) => l.filter((_, j) => j !== i))}
          />
          <div class="compra-rodape">
            <Campo rotulo="Observações">
              <textarea
                rows={4}
                maxLength={500}
                disabled={!edita}
                value={cab.observacoes}
                onInput={(e) => mudar({observacoes: e.currentTarget.value})}
              />
            </Campo>
            <div class="compra-totais">
              <span>Subtotal</span>
              <span class="direita">{dinheiro(subtotal(linhas))}</span>
              <span>Frete</span>
              {edita ? (
                <label>
                  <span class="est-oculto">Frete</span>
                  <CampoDinheiro valor={cab.frete} aoMudar={(frete) => mudar({frete})} />
                </label>
              ) : (
                <span class="direita">{dinheiro(cab.frete)}</span>
              )}
              <span>Desconto</span>
              {edita ? (
                <label>
                  <span class="est-oculto">Desconto</span>
                  <CampoDinheiro valor={cab.desconto} aoMudar={(desconto) => mudar({desconto})} />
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
      {novoFornecedor && (
        <FormFornecedor
          inicial={fornecedorPadrao()}
          aoFechar={() => setNovoFornecedor(false)}
          aoSalvar={(id) => {
            setNovoFornecedor(false);
            fornecedores.recarregar();
            if (id !== null) mudar({fornecedor_id: id});
          }}
        />
      )}
      {recebendo && (
        <DialogoRecebimento
          compra={recebendo}
          aoFechar={() => setRecebendo(null)}
          aoRecebido={() => {
            const id = recebendo.id;
            setRecebendo(null);
            rodar(async () => {
              await ler(id);
              setOk('Recebimento registrado. Estoque e custo médio atualizados.');
            });
          }}
        />
      )}
      {cancelando && compra && (
        <Confirmacao
          titulo="Cancelar pedido"
          perigo
          botao="Cancelar pedido"
          texto={`Cancelar o pedido nº ${compra.numero}? Ele continua na lista como cancelado.`}
          aoConfirmar={async () => {
            setOk('');
            await cmd.compraCancelar(compra.id);
            await ler(compra.id);
          }}
          aoFechar={() => setCancelando(false)}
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
    <table class="tabela" aria-label="Itens do pedido">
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
            <td>
              <Corte texto={l.nome} />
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
    </table>
  );
}
