// Step 3 of a new service order: the defect, the intake check-list and who does it when.
import {Campo, SelectNome} from '../../../componentes';
import {focarAoMontar} from '../../../ganchos/usarFoco';
import {ChecklistEntrada} from '../../../componentes/os/ChecklistEntrada';
import {
  type Equipamento,
  type NovaOs,
  PRIORIDADES,
  type Prioridade,
  type UsuarioAtivo,
  maximos,
} from '../../../ponte';

export function PassoEntrada({
  n,
  aparelho,
  tecnicos,
  mudar,
}: {
  n: NovaOs;
  aparelho: Equipamento | undefined;
  tecnicos: UsuarioAtivo[];
  mudar: (campos: Partial<NovaOs>) => void;
}) {
  return (
    <div class="formulario">
      <Campo rotulo="Defeito relatado pelo cliente *">
        <textarea
          rows={3}
          maxLength={maximos.NovaOs.defeito_relatado}
          ref={focarAoMontar}
          placeholder="Ex.: caiu no chão, tela trincada e touch não responde"
          value={n.defeito_relatado}
          onInput={(e) => mudar({defeito_relatado: e.currentTarget.value})}
        />
      </Campo>
      {n.checklist_entrada.length > 0 && (
        <div class="campo">
          <span class="campo-rotulo">Checklist de entrada</span>
          <ChecklistEntrada
            itens={n.checklist_entrada}
            aoMudar={(checklist_entrada) => mudar({checklist_entrada})}
          />
        </div>
      )}
      <Campo
        rotulo="Estado do aparelho / observações"
        dica={aparelho?.acessorios ? `Acessórios cadastrados: ${aparelho.acessorios}` : undefined}
      >
        <textarea
          rows={2}
          maxLength={maximos.NovaOs.obs_entrada}
          placeholder="Riscos, amassados, sem chip, cliente pediu backup..."
          value={n.obs_entrada}
          onInput={(e) => mudar({obs_entrada: e.currentTarget.value})}
        />
      </Campo>
      <div class="campos-fluidos">
        <Campo rotulo="Prioridade">
          <select
            value={n.prioridade}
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
            value={n.previsao_entrega ?? ''}
            onInput={(e) => mudar({previsao_entrega: e.currentTarget.value || null})}
          />
        </Campo>
        <Campo rotulo="Técnico">
          <SelectNome
            escolhido={tecnicos.find((u) => u.id === n.tecnico_id)?.nome ?? 'Definir depois'}
            value={n.tecnico_id === null ? '' : String(n.tecnico_id)}
            onChange={(e) => {
              const v = e.currentTarget.value;
              mudar({tecnico_id: v === '' ? null : Number(v)});
            }}
          >
            <option value="">Definir depois</option>
            {tecnicos.map((u) => (
              <option key={u.id} value={String(u.id)}>
                {u.nome}
              </option>
            ))}
          </SelectNome>
        </Campo>
      </div>
    </div>
  );
}
