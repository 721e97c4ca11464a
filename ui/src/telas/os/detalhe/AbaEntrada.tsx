import {Campo} from '../../../componentes';
import {ChecklistEntrada} from '../../../componentes/os/ChecklistEntrada';
import {PRIORIDADES, type Prioridade, maximos} from '../../../ponte';
import {travada} from './regras';
import type {PropsAba} from './tipos';

export function AbaEntrada({os, edicao, setEdicao}: PropsAba) {
  const bloq = travada(os);
  const mudar = (parte: Partial<typeof edicao>) => setEdicao({...edicao, ...parte});
  return (
    <div class="grade g2">
      <div class="painel formulario">
        <Campo rotulo="Defeito relatado pelo cliente">
          <textarea
            rows={4}
            maxLength={maximos.DadosOs.defeito_relatado}
            disabled={bloq}
            value={edicao.defeito_relatado}
            onInput={(e) => mudar({defeito_relatado: e.currentTarget.value})}
          />
        </Campo>
        <Campo rotulo="Estado do aparelho / observações de entrada">
          <textarea
            rows={4}
            maxLength={maximos.DadosOs.obs_entrada}
            disabled={bloq}
            value={edicao.obs_entrada}
            onInput={(e) => mudar({obs_entrada: e.currentTarget.value})}
          />
        </Campo>
        {os.equipamento.acessorios && (
          <div>
            <b>Acessórios deixados:</b> {os.equipamento.acessorios}
          </div>
        )}
        <div class="grade g2">
          <Campo rotulo="Prioridade">
            <select
              disabled={bloq}
              value={edicao.prioridade}
              onChange={(e) => mudar({prioridade: e.currentTarget.value as Prioridade})}
            >
              {PRIORIDADES.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.nome}
                </option>
              ))}
            </select>
          </Campo>
          <Campo rotulo="Previsão de entrega">
            <input
              type="date"
              disabled={bloq}
              value={edicao.previsao_entrega ?? ''}
              onInput={(e) => mudar({previsao_entrega: e.currentTarget.value || null})}
            />
          </Campo>
        </div>
      </div>
      <div class="painel">
        <div class="painel-titulo">Checklist de entrada</div>
        {edicao.checklist_entrada.length === 0 ? (
          <div class="suave">Sem checklist (o tipo do aparelho não tem itens).</div>
        ) : (
          <ChecklistEntrada
            itens={edicao.checklist_entrada}
            aoMudar={bloq ? undefined : (itens) => mudar({checklist_entrada: itens})}
          />
        )}
      </div>
    </div>
  );
}
