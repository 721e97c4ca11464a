import {useState} from 'preact/hooks';

import {linkWhatsapp, telefoneWhatsapp} from '../../componentes/whatsapp';
import {dataBr, dinheiro} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {type ContaReceberLinha, cmd, plugins} from '../../ponte';
import {DialogoBaixa} from './DialogoBaixa';
import {FiltroContas} from './FiltroContas';
import {filtroEnviado, filtroInicial, textoLembrete} from './contas';
import {EtiquetaSituacao, TabelaContas} from './partes';
import {Corte} from '../../componentes';

/** What customers owe and have paid, from service orders and counter sales. */
export function AbaReceber() {
  const {abrirOs} = usarPrincipal();
  const [filtro, setFiltro] = useState(filtroInicial);
  const [baixando, setBaixando] = useState<ContaReceberLinha | null>(null);
  const carga = usarCarga(() => cmd.receber(filtroEnviado(filtro)), [filtro], {falha: 'manter'});

  const cobrar = (r: ContaReceberLinha, numero: string) => {
    const texto = textoLembrete(
      r.cliente_nome ?? '',
      r.cliente_tipo,
      r.valor,
      r.origem,
      r.vencimento,
    );
    void plugins.abrirLink(linkWhatsapp(numero, texto)).catch(() => undefined);
  };

  return (
    <div>
      <FiltroContas filtro={filtro} aoMudar={setFiltro} />
      <div class="painel">
        <TabelaContas
          rotulo="A receber"
          colunas={['Origem', 'Cliente']}
          linhas={carga.dados}
          carregando={carga.carregando}
          linha={(r) => {
            const numero = r.cliente_telefone ? telefoneWhatsapp(r.cliente_telefone) : '';
            return (
              <tr key={r.id}>
                <td class={r.vencida ? 'negativo' : undefined}>{dataBr(r.vencimento)}</td>
                <td>
                  {r.os_id !== null ? (
                    <button type="button" class="btn link" onClick={() => abrirOs(r.os_id)}>
                      {r.origem}
                    </button>
                  ) : (
                    r.origem
                  )}
                </td>
                <td>
                  <Corte texto={r.cliente_nome || '—'} duasLinhas />
                </td>
                <td class="suave">{r.parcela}</td>
                <td class="direita">{dinheiro(r.valor)}</td>
                <td>
                  <EtiquetaSituacao linha={r} pago="Recebido" vencido="Vencido" />
                </td>
                <td class="direita">
                  {!r.pago_em && (
                    <div class="acoes">
                      {numero && (
                        <button
                          type="button"
                          class="btn mini btn-zap"
                          onClick={() => cobrar(r, numero)}
                        >
                          Cobrar
                        </button>
                      )}
                      <button
                        type="button"
                        class="btn mini primario"
                        onClick={() => setBaixando(r)}
                      >
                        Receber
                      </button>
                    </div>
                  )}
                </td>
              </tr>
            );
          }}
        />
      </div>
      {baixando && (
        <DialogoBaixa
          titulo={`Receber · ${baixando.origem}`}
          valor={baixando.valor}
          comTroco
          aoConfirmar={(c, formaId, data) => c.receberBaixar(baixando.id, formaId, data)}
          aoFechar={() => {
            setBaixando(null);
            carga.recarregar();
          }}
        />
      )}
    </div>
  );
}
