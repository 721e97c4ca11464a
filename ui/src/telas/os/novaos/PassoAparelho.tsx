// Step 2 of a new service order: one card per device of the client.
import type {Equipamento, Id} from '../../../ponte';
import {nomeAparelho} from '../../clientes/TabelaEquipamentos';

export function PassoAparelho({
  aparelhos,
  lendo,
  escolhido,
  travado,
  aoEscolher,
}: {
  aparelhos: Equipamento[];
  /** Still being read: the picker's next field is waited for (aria-busy). */
  lendo: boolean;
  escolhido: Id;
  travado: boolean;
  aoEscolher: (id: Id) => void;
}) {
  return (
    <div class="aparelhos-os" role="radiogroup" aria-label="Aparelho" aria-busy={lendo}>
      {aparelhos.map((a) => (
        <label
          key={a.id}
          class={a.id === escolhido ? 'opcao-modo escolhida' : 'opcao-modo'}
          aria-disabled={travado}
        >
          <input
            type="radio"
            name="aparelho-os"
            checked={a.id === escolhido}
            disabled={travado}
            onChange={() => aoEscolher(a.id)}
          />
          <span class="opcao-modo-texto">
            <span class="linha opcao-modo-nome">
              <b>{nomeAparelho(a)}</b>
              {a.tipo_nome && <span class="pequeno suave">{a.tipo_nome}</span>}
            </span>
            <span class="pequeno mono suave">
              {a.serie_imei || 'sem nº de série'}
              {a.acessorios && ` · ${a.acessorios}`}
            </span>
          </span>
        </label>
      ))}
    </div>
  );
}
