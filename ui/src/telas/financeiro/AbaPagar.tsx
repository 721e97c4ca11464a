import {useState} from 'preact/hooks';

import {Confirmacao, Corte} from '../../componentes';
import {dataBr, dinheiro} from '../../formatos';
import {usarAcoes} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type ContaPagarLinha, cmd} from '../../ponte';
import {DialogoBaixa} from './DialogoBaixa';
import {DialogoNovaConta} from './DialogoNovaConta';
import {FiltroContas} from './FiltroContas';
import {filtroEnviado, filtroInicial} from './contas';
import {EtiquetaSituacao, TabelaContas} from './partes';

/** The shop's bills, one row per instalment. */
export function AbaPagar() {
  const [filtro, setFiltro] = useState(filtroInicial);
  const [nova, setNova] = useState(false);
  const [pagando, setPagando] = useState<ContaPagarLinha | null>(null);
  const [excluindo, setExcluindo] = useState<ContaPagarLinha | null>(null);
  const carga = usarCarga(() => cmd.pagar(filtroEnviado(filtro)), [filtro], {falha: 'manter'});
  // Each row's reversal is an action of its own, with its own key.
  const estorno = usarAcoes(async (c, id: number) => {
    await c.pagarEstornar(id).catch(() => undefined);
    carga.recarregar();
  });
  const estornar = (id: number) => void estorno.rodar(`estornar-${id}`, id);

  return (
    <div>
      <FiltroContas filtro={filtro} aoMudar={setFiltro}>
        <button type="button" class="btn primario" onClick={() => setNova(true)}>
          + Nova conta
        </button>
      </FiltroContas>
      <div class="painel">
        <TabelaContas
          rotulo="Contas a pagar"
          colunas={['Descrição', 'Fornecedor']}
          linhas={carga.dados}
          carregando={carga.carregando}
          linha={(c) => (
            <tr key={c.id}>
              <td class={c.vencida ? 'negativo' : undefined}>{dataBr(c.vencimento)}</td>
              <td>
                {/* The row takes two lines or more (the category, the buttons): so may the names. */}
                <Corte texto={c.descricao} duasLinhas />
                {c.categoria && <Corte texto={c.categoria} classe="etiqueta categoria" />}
              </td>
              <td class={c.fornecedor_nome ? undefined : 'suave'}>
                <Corte texto={c.fornecedor_nome || '—'} duasLinhas />
              </td>
              <td class="suave">{c.parcela}</td>
              <td class="direita">{dinheiro(c.valor)}</td>
              <td>
                <EtiquetaSituacao linha={c} pago="Paga" vencido="Vencida" />
              </td>
              <td class="direita">
                {c.pago_em ? (
                  <button type="button" class="btn mini" onClick={() => estornar(c.id)}>
                    Estornar
                  </button>
                ) : (
                  <div class="acoes">
                    <button
                      type="button"
                      class="btn mini perigo"
                      title="Excluir"
                      aria-label={`Excluir ${c.descricao} (${c.parcela})`}
                      onClick={() => setExcluindo(c)}
                    >
                      ×
                    </button>
                    <button type="button" class="btn mini primario" onClick={() => setPagando(c)}>
                      Pagar
                    </button>
                  </div>
                )}
              </td>
            </tr>
          )}
        />
      </div>
      {nova && (
        <DialogoNovaConta
          aoFechar={() => setNova(false)}
          aoSalvar={() => {
            setNova(false);
            carga.recarregar();
          }}
        />
      )}
      {pagando && (
        <DialogoBaixa
          titulo={`Pagar · ${pagando.descricao}`}
          valor={pagando.valor}
          aoConfirmar={(c, formaId, data) => c.pagarBaixar(pagando.id, formaId, data)}
          aoFechar={() => {
            setPagando(null);
            carga.recarregar();
          }}
        />
      )}
      {excluindo && (
        <Confirmacao
          titulo="Excluir conta"
          perigo
          botao="Excluir"
          texto={`Excluir "${excluindo.descricao} (${excluindo.parcela})"?`}
          aoConfirmar={async (c) => {
            await c.pagarExcluir(excluindo.id);
            carga.recarregar();
          }}
          aoFechar={() => setExcluindo(null)}
        />
      )}
    </div>
  );
}
