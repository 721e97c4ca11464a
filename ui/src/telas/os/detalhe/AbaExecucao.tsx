import {Campo, CampoDinheiro, CampoInteiro, SelectNome} from '../../../componentes';
import {dinheiro} from '../../../formatos';
import {type OsTecnico, type TecnicoIn, maximos} from '../../../ponte';
import {recusada, travada} from './regras';
import type {AcoesOs, PropsAba} from './tipos';
import {usarComissao, usarTecnicos} from './usarAbas';

const pct = new Intl.NumberFormat('pt-BR', {maximumFractionDigits: 2});

/** A technician as the list to add offers him: his name and his usual commission. */
function rotuloTecnico(u: {nome: string; comissao_padrao_pct: number} | undefined): string {
  if (!u) return 'Adicionar técnico...';
  return `${u.nome}${u.comissao_padrao_pct ? ` (${pct.format(u.comissao_padrao_pct)}%)` : ''}`;
}

function LinhaTecnico({t, bloq, acoes}: {t: OsTecnico; bloq: boolean; acoes: AcoesOs}) {
  const {v, setV, textoPct, digitarPct, mudou} = usarComissao(t);
  return (
    <div class="lista-item linha-tecnico">
      <b class="tecnico-nome">{t.nome}</b>
      <span class="tecnico-controles">
        {bloq ? (
          <span class="suave">
            {t.comissao_tipo === 'pct' ? `${pct.format(t.comissao_pct)}%` : 'valor fixo'}
          </span>
        ) : (
          <>
            <select
              aria-label={`Tipo de comissão de ${t.nome}`}
              value={v.comissao_tipo}
              onChange={(e) =>
                setV({...v, comissao_tipo: e.currentTarget.value as TecnicoIn['comissao_tipo']})
              }
            >
              <option value="pct">%</option>
              <option value="fixo">Fixo</option>
            </select>
            {v.comissao_tipo === 'pct' ? (
              <input
                type="number"
                class="direita tecnico-valor"
                aria-label={`Comissão (%) de ${t.nome}`}
                min={0}
                max={100}
                step={0.5}
                value={textoPct}
                onInput={(e) => digitarPct(e.currentTarget.value)}
              />
            ) : (
              <span class="tecnico-valor" aria-label={`Comissão fixa de ${t.nome}`}>
                <CampoDinheiro
                  valor={v.comissao_fixo}
                  aoMudar={(c) => setV({...v, comissao_fixo: c})}
                />
              </span>
            )}
            {mudou && (
              <button
                type="button"
                class="btn mini primario"
                onClick={() => acoes.salvarTecnico(v)}
              >
                Salvar
              </button>
            )}
          </>
        )}
        <span class="tecnico-comissao" title="Comissão calculada com os valores atuais">
          {dinheiro(t.comissao_valor)}
        </span>
        {!bloq && (
          <button
            type="button"
            class="btn mini perigo"
            aria-label={`Remover ${t.nome}`}
            onClick={() => acoes.removerTecnico(t.usuario_id)}
          >
            ×
          </button>
        )}
      </span>
    </div>
  );
}

export function AbaExecucao({os, edicao, setEdicao, acoes, ocupado, perfil}: PropsAba) {
  const bloq = travada(os);
  const mudar = (parte: Partial<typeof edicao>) => setEdicao({...edicao, ...parte});
  const {livres, escolhido, setEscolhido, adicionar} = usarTecnicos(os, acoes.salvarTecnico);

  return (
    <div class="grade g2">
      <div class="painel formulario">
        <Campo rotulo="Diagnóstico (o que o técnico encontrou)">
          <textarea
            rows={5}
            maxLength={maximos.DadosOs.diagnostico}
            disabled={bloq}
            value={edicao.diagnostico}
            onInput={(e) => mudar({diagnostico: e.currentTarget.value})}
          />
        </Campo>
        <Campo rotulo="Laudo / serviço executado (sai na entrega)">
          <textarea
            rows={5}
            maxLength={maximos.DadosOs.laudo}
            disabled={bloq}
            value={edicao.laudo}
            onInput={(e) => mudar({laudo: e.currentTarget.value})}
          />
        </Campo>
        <div class="grade g2">
          {recusada(os) ? (
            <Campo rotulo="Garantia">
              <input disabled value="Sem garantia (orçamento não aprovado)" />
            </Campo>
          ) : (
            <Campo rotulo="Garantia (dias)">
              <CampoInteiro
                valor={edicao.garantia_dias}
                disabled={bloq}
                aoMudar={(n) => mudar({garantia_dias: Math.max(0, n)})}
              />
            </Campo>
          )}
          <Campo rotulo="Nº da nota fiscal (se emitida)">
            <input
              maxLength={maximos.DadosOs.numero_nota}
              disabled={bloq}
              value={edicao.numero_nota}
              onInput={(e) => mudar({numero_nota: e.currentTarget.value})}
            />
          </Campo>
        </div>
      </div>
      <div class="painel">
        <div class="painel-titulo">Técnicos e comissão</div>
        {os.tecnicos.length === 0 && <div class="suave">Nenhum técnico nesta OS.</div>}
        {os.tecnicos.map((t) => (
          <LinhaTecnico key={t.usuario_id} t={t} bloq={bloq} acoes={acoes} />
        ))}
        {!bloq && livres.length > 0 && (
          <div class="linha tecnico-adicionar">
            <SelectNome
              aria-label="Adicionar técnico"
              escolhido={rotuloTecnico(livres.find((u) => String(u.id) === escolhido))}
              value={escolhido}
              onChange={(e) => setEscolhido(e.currentTarget.value)}
            >
              <option value="">{rotuloTecnico(undefined)}</option>
              {livres.map((u) => (
                <option key={u.id} value={String(u.id)}>
                  {rotuloTecnico(u)}
                </option>
              ))}
            </SelectNome>
            <button type="button" class="btn" disabled={!escolhido || ocupado} onClick={adicionar}>
              Adicionar
            </button>
          </div>
        )}
        <div class="pequeno suave nota-comissao">
          Comissão em % é calculada sobre os itens marcados como comissionáveis
          {os.desconto > 0 && ', proporcional ao desconto geral'}. O relatório por período fica em
          Comissões.{perfil === 'tecnico' && ' Você vê a comissão desta OS.'}
        </div>
      </div>
    </div>
  );
}
