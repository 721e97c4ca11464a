import {useEffect, useRef, useState} from 'preact/hooks';

import {EtiquetaStatus} from '../../componentes/os';
import {corSegura} from '../../formatos';
import {type StatusOs, maximos} from '../../ponte';
import {regraPapel} from './status';

export interface PropsLinhaStatus {
  status: StatusOs;
  aoSalvar: (s: StatusOs) => void;
  subir: () => void;
  descer: () => void;
  excluir: () => void;
}

/**
 * One status of the table, with its own copy of the name and colour until it is saved. A save
 * sends the status as last loaded with that name and colour: a move since the copy was made keeps
 * its position.
 */
export function LinhaStatus({status, aoSalvar, subir, descer, excluir}: PropsLinhaStatus) {
  const [copia, setCopia] = useState(status);
  const atual = useRef(status);
  atual.current = status;
  // The stored name or colour changed: the row starts over from it. Another row's save reloads
  // the list too (a new `status` with the same name and colour), and leaves what is being typed
  // here alone.
  useEffect(() => setCopia(atual.current), [status.nome, status.cor]);
  const mudou = copia.nome !== status.nome || copia.cor !== status.cor;
  const cor = corSegura(copia.cor) ?? '#000000';

  return (
    <tr>
      <td class="ordem-status">
        <button type="button" class="btn mini" title="Subir" aria-label="Subir" onClick={subir}>
          ↑
        </button>
        <button type="button" class="btn mini" title="Descer" aria-label="Descer" onClick={descer}>
          ↓
        </button>
      </td>
      <td>
        <input
          class="nome-status"
          aria-label="Nome"
          maxLength={maximos.Status.nome}
          value={copia.nome}
          onInput={(ev) => setCopia({...copia, nome: ev.currentTarget.value})}
        />
      </td>
      <td>
        <input
          type="color"
          class="cor-status"
          aria-label="Cor"
          value={cor}
          onInput={(ev) => setCopia({...copia, cor: ev.currentTarget.value})}
        />
      </td>
      {/* The rule is a sentence: it wraps, leaving the width to the name. */}
      <td class="texto">
        {status.papel ? (
          <span class="suave">{regraPapel(status.papel)}</span>
        ) : (
          <EtiquetaStatus nome="próprio" cor={cor} />
        )}
      </td>
      <td class="direita">{status.qtd_os}</td>
      <td class="direita acoes-status">
        {mudou && (
          <button
            type="button"
            class="btn mini primario"
            onClick={() => aoSalvar({...status, nome: copia.nome, cor: copia.cor})}
          >
            Salvar
          </button>
        )}
        {!status.papel && (
          <button
            type="button"
            class="btn mini perigo"
            title="Excluir"
            aria-label="Excluir"
            onClick={excluir}
          >
            ×
          </button>
        )}
      </td>
    </tr>
  );
}
