import {useState} from 'preact/hooks';

import {Campo, CampoDinheiro, CampoInteiro, DialogoFormulario} from '../../../componentes';
import {dinheiro} from '../../../formatos';
import {type OsItemIn, maximos} from '../../../ponte';

/** Adds or changes one line of the estimate; the saving is the estimate's (its busy flag, its error). */
export function DialogoItemOs(p: {
  inicial: OsItemIn;
  aprovada: boolean;
  erro: string;
  ocupado: boolean;
  aoFechar: () => void;
  aoSalvar: (x: OsItemIn) => Promise<void>;
}) {
  const [x, setX] = useState(p.inicial);
  const mudar = (parte: Partial<OsItemIn>) => setX({...x, ...parte});
  const novo = x.id === null;
  const doCatalogo = x.catalogo_id !== null;
  const titulo = !novo
    ? 'Alterar item'
    : x.tipo === 'servico'
      ? 'Adicionar serviço'
      : 'Adicionar peça';
  return (
    <DialogoFormulario
      titulo={titulo}
      rotulo={novo ? 'Adicionar' : 'Salvar'}
      acao={{rodar: () => p.aoSalvar(x), rodando: p.ocupado, erro: p.erro}}
      aoFechar={p.aoFechar}
    >
      <Campo rotulo="Descrição">
        <input
          maxLength={maximos.OsItemIn.descricao}
          autoFocus={!doCatalogo}
          value={x.descricao}
          onInput={(e) => mudar({descricao: e.currentTarget.value})}
        />
      </Campo>
      {doCatalogo && (
        <div class="pequeno suave">
          Do catálogo
          {x.tipo === 'peca'
            ? p.aprovada
              ? ': sai do estoque ao adicionar.'
              : ': fica reservada no estoque até a aprovação.'
            : '.'}
        </div>
      )}
      <div class="grade g3">
        <Campo rotulo="Quantidade">
          <CampoInteiro
            valor={x.qtd}
            min={1}
            autoFocus={doCatalogo}
            aoMudar={(n) => mudar({qtd: Math.max(1, n)})}
          />
        </Campo>
        <Campo rotulo="Valor unitário">
          <CampoDinheiro valor={x.valor_unit} aoMudar={(v) => mudar({valor_unit: v})} />
        </Campo>
        <Campo rotulo="Desconto">
          <CampoDinheiro valor={x.desconto} aoMudar={(v) => mudar({desconto: v})} />
        </Campo>
      </div>
      <label class="marcar">
        <input
          type="checkbox"
          checked={x.comissionavel}
          onChange={(e) => mudar({comissionavel: e.currentTarget.checked})}
        />{' '}
        Entra na comissão do técnico
      </label>
      <div>
        Total do item: <b>{dinheiro(x.qtd * x.valor_unit - x.desconto)}</b>
      </div>
    </DialogoFormulario>
  );
}
