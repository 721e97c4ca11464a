import {Partes} from '../../../componentes';
import {contagem, dataBr, dataHoraBr, diasAte, dinheiro, hoje} from '../../../formatos';
import type {OsDetalhe, Perfil} from '../../../ponte';
import {garantiaAtiva, podeVerSenha, recusada, situacaoOrcamento} from './regras';

const juntar = (partes: (string | null | undefined)[], sep: string) =>
  partes.filter((x) => x && x.trim()).join(sep);

/** The four cards under the header: client, device, values and dates. */
export function ResumoOs({
  os,
  perfil,
  senha,
  verSenha,
}: {
  os: OsDetalhe;
  perfil: Perfil;
  /** The device's password once asked for; null while not shown. */
  senha: string | null;
  verSenha: () => void;
}) {
  const c = os.cliente;
  const e = os.equipamento;
  const contato = [c.whatsapp || c.telefone, c.cpf_cnpj].filter((x) => x && x.trim());
  const aparelho = juntar([e.tipo_nome, e.marca, e.modelo], ' ');
  const ativa = garantiaAtiva(os);

  return (
    <div class="resumo-os">
      <div class="painel">
        <div class="resumo-rotulo">Cliente</div>
        <b>{c.nome}</b>
        <div class="pequeno suave">
          {contato.length ? <Partes partes={contato} /> : 'sem contato'}
        </div>
      </div>
      <div class="painel">
        <div class="resumo-rotulo">Aparelho</div>
        <b>{aparelho}</b>
        <div class="pequeno suave">
          {e.serie_imei ? <span class="mono">{e.serie_imei}</span> : 'sem nº de série'}
        </div>
        {e.tem_senha && (
          <div class="pequeno">
            Senha:{' '}
            {senha !== null ? (
              <b class="mono">{senha}</b>
            ) : podeVerSenha(perfil) ? (
              <button type="button" class="btn link" onClick={verSenha}>
                ver
              </button>
            ) : (
              '••••'
            )}
          </div>
        )}
      </div>
      <div class="painel">
        <div class="resumo-rotulo">Valores</div>
        <b>{dinheiro(os.total)}</b>
        <div class="pequeno">
          {os.falta > 0 ? (
            <span class="neg">falta receber {dinheiro(os.falta)}</span>
          ) : os.total > 0 ? (
            <span class="pos">pagamento ok</span>
          ) : (
            'sem valor'
          )}
        </div>
        <div class="pequeno suave">
          {recusada(os) ? (
            <>
              <span class="neg">orçamento recusado</span>
              {os.taxa_diagnostico > 0 && ' · só taxa de diagnóstico'}
            </>
          ) : (
            situacaoOrcamento(os)
          )}
        </div>
      </div>
      <div class="painel">
        <div class="resumo-rotulo">Datas</div>
        <div>
          Aberta {dataHoraBr(os.criado_em)}
          {os.criado_por_nome && ` por ${os.criado_por_nome}`}
        </div>
        <div class="pequeno">
          {os.data_entrega ? (
            os.garantia_ate ? (
              <>
                Entregue {dataBr(os.data_entrega.slice(0, 10))} ·{' '}
                <span class={ativa ? 'pos' : 'suave'}>
                  garantia até {dataBr(os.garantia_ate)}
                  {ativa && ` (${contagem(diasAte(os.garantia_ate), 'dia', 'dias')})`}
                </span>
              </>
            ) : (
              `Devolvido sem reparo em ${dataBr(os.data_entrega.slice(0, 10))} · sem garantia`
            )
          ) : os.previsao_entrega ? (
            <span class={os.previsao_entrega < hoje() ? 'neg' : ''}>
              Previsão {dataBr(os.previsao_entrega)}
            </span>
          ) : (
            'sem previsão'
          )}
        </div>
      </div>
    </div>
  );
}
