// The intake check-list: answered line by line, or shown read-only.
import type {ItemChecklist} from '../../ponte';
import './checklist.css';

export function ChecklistEntrada({
  itens,
  aoMudar,
}: {
  itens: ItemChecklist[];
  aoMudar?: (itens: ItemChecklist[]) => void;
}) {
  if (!aoMudar) {
    return (
      <div class="checklist leitura">
        {itens.map((it, i) => (
          <div key={i} class="checklist-item">
            <span class="checklist-texto">{it.item}</span>
            {it.resp === 'sim' ? (
              <span class="etiqueta pos">Sim</span>
            ) : it.resp === 'nao' ? (
              <span class="etiqueta neg">Não</span>
            ) : (
              <span class="etiqueta">—</span>
            )}
          </div>
        ))}
      </div>
    );
  }
  // Clicking the active answer again clears it.
  const responder = (i: number, resp: 'sim' | 'nao') =>
    aoMudar(itens.map((it, j) => (j === i ? {...it, resp: it.resp === resp ? '' : resp} : it)));
  return (
    <div class="checklist">
      {itens.map((it, i) => (
        <div key={i} class="checklist-item" role="group" aria-label={it.item}>
          <span class="checklist-texto">{it.item}</span>
          <button
            type="button"
            class={it.resp === 'sim' ? 'chk sim ativo' : 'chk sim'}
            aria-pressed={it.resp === 'sim'}
            onClick={() => responder(i, 'sim')}
          >
            Sim
          </button>
          <button
            type="button"
            class={it.resp === 'nao' ? 'chk nao ativo' : 'chk nao'}
            aria-pressed={it.resp === 'nao'}
            onClick={() => responder(i, 'nao')}
          >
            Não
          </button>
        </div>
      ))}
    </div>
  );
}
