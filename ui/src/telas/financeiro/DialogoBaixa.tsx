import {useEffect, useState} from 'preact/hooks';

import {Campo, CampoDinheiro, DialogoFormulario} from '../../componentes';
import {dinheiro, ehDinheiro, hoje} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Escritas, type Id, cmd} from '../../ponte';

export interface PropsDialogoBaixa {
  titulo: string;
  /** Centavos to settle: always the row's whole value. */
  valor: number;
  /** Offers the change for cash (receiving only). */
  comTroco?: boolean;
  aoConfirmar: (c: Escritas, formaId: Id, data: string) => Promise<unknown>;
  aoFechar: () => void;
}

/** Settles one receivable or payable with a payment method and a date. */
export function DialogoBaixa({titulo, valor, comTroco, aoConfirmar, aoFechar}: PropsDialogoBaixa) {
  const formas = usarCarga(() => cmd.formasPagamento(), [], {falha: 'mostrar'});
  const [formaId, setFormaId] = useState<Id | null>(null);
  const [data, setData] = useState(hoje());
  const [recebido, setRecebido] = useState(valor);
  const acao = usarAcao(async (c) => {
    if (formaId === null) return;
    await aoConfirmar(c, formaId, data);
    aoFechar();
  });

  // The first method is chosen unless one was picked already (the effect runs after the list shows).
  useEffect(() => {
    const primeira = formas.dados?.[0];
    if (primeira) setFormaId((atual) => atual ?? primeira.id);
  }, [formas.dados]);

  const forma = formas.dados?.find((f) => f.id === formaId);
  const troco = Boolean(comTroco) && ehDinheiro(forma?.nome);
  const falta = valor - recebido;
  return (
    <DialogoFormulario
      titulo={titulo}
      acao={acao}
      aoFechar={aoFechar}
      rotulo={`Confirmar ${dinheiro(valor)}`}
      desativado={formaId === null || (troco && falta > 0)}
      erroCarga={formas.erro}
    >
      <div class="grade g2">
        <Campo rotulo="Forma">
          <select value={formaId ?? ''} onChange={(e) => setFormaId(Number(e.currentTarget.value))}>
            {formas.dados?.map((f) => (
              <option key={f.id} value={f.id}>
                {f.nome}
              </option>
            ))}
          </select>
        </Campo>
        <Campo rotulo="Data">
          <input type="date" value={data} onChange={(e) => setData(e.currentTarget.value)} />
        </Campo>
      </div>
      {troco && (
        <>
          <Campo
            rotulo="Valor recebido em dinheiro"
            classe={falta > 0 ? 'invalido' : undefined}
            dica={falta > 0 ? `Falta ${dinheiro(falta)}.` : undefined}
          >
            <CampoDinheiro valor={recebido} aoMudar={setRecebido} autoFocus />
          </Campo>
          {falta < 0 && (
            <div class="aviso">
              Troco: <b>{dinheiro(-falta)}</b>
            </div>
          )}
        </>
      )}
    </DialogoFormulario>
  );
}
