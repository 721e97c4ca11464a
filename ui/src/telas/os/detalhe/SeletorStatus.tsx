// The order's status in its header: a choice counts once it is confirmed, by a click on the list or
// by Enter. The arrow keys (and typing a name) only move through the list; Escape or leaving the
// field drops what was not confirmed. It stays enabled while a change runs, so the focus stays on it.
import {useEffect, useRef, useState} from 'preact/hooks';

import type {Id, StatusOs} from '../../../ponte';

export function SeletorStatus(p: {
  atual: StatusOs;
  lista: StatusOs[];
  cor?: string;
  bloqueado: boolean;
  ocupado: boolean;
  mudar: (statusId: Id) => void;
}) {
  const atual = String(p.atual.id);
  const [escolha, setEscolha] = useState(atual);
  // Set by a key the list reacts to: the change it fires right after is only a move.
  const porTecla = useRef(false);
  useEffect(() => setEscolha(atual), [atual]);

  const confirmar = (valor: string) => {
    setEscolha(valor);
    if (valor === atual) return;
    if (p.ocupado) {
      setEscolha(atual);
      return;
    }
    p.mudar(Number(valor));
  };

  return (
    <>
      <select
        class="seletor-status"
        aria-label="Status"
        style={p.cor ? {color: p.cor, borderColor: p.cor} : undefined}
        value={escolha}
        disabled={p.bloqueado}
        aria-busy={p.ocupado}
        onKeyDown={(ev) => {
          if (ev.key === 'Enter') {
            ev.preventDefault();
            confirmar(ev.currentTarget.value);
          } else if (ev.key === 'Escape' && escolha !== atual) {
            ev.preventDefault();
            ev.stopPropagation();
            setEscolha(atual);
          } else {
            porTecla.current = true;
            setTimeout(() => (porTecla.current = false), 0);
          }
        }}
        onChange={(ev) => {
          const valor = ev.currentTarget.value;
          if (porTecla.current) setEscolha(valor);
          else confirmar(valor);
        }}
        onBlur={() => setEscolha(atual)}
      >
        {p.lista.length === 0 && <option value={atual}>{p.atual.nome}</option>}
        {p.lista.map((s) => (
          <option key={s.id} value={String(s.id)}>
            {s.nome}
          </option>
        ))}
      </select>
      {escolha !== atual && <span class="pequeno suave">Enter confirma · Esc desfaz</span>}
    </>
  );
}
