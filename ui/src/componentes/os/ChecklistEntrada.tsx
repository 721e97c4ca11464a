// The intake check-list: answered line by line, or shown read-only.
import type {ItemChecklist} from '../../ponte';
import {type SentidoResposta, sentidoResposta} from './respostas';
import './checklist.css';

/** A toggle's classes: active on its answer, coloured by what that answer means for the item. */
function classeBotao(it: ItemChecklist, resp: 'sim' | 'nao'): string {
  return it.resp === resp ? `chk ${resp} ativo ${sentidoResposta(it.item, resp)}` : `chk ${resp}`;
}

const ETIQUETA: Record<SentidoResposta, string> = {
  bom: 'etiqueta pos',
  alerta: 'etiqueta alerta',
  '': 'etiqueta',
};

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
            <span class={ETIQUETA[sentidoResposta(it.item, it.resp)]}>
              {it.resp === 'sim' ? 'Sim' : it.resp === 'nao' ? 'Não' : '—'}
            </span>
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
            class={classeBotao(it, 'sim')}
            aria-pressed={it.resp === 'sim'}
            onClick={() => responder(i, 'sim')}
          >
            Sim
          </button>
          <button
            type="button"
            class={classeBotao(it, 'nao')}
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
