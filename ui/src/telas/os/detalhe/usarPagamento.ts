// The payment tab's form: what is being registered, the change for cash, and the last change given.
import {useEffect, useState} from 'preact/hooks';

import {dinheiro, ehDinheiro} from '../../../formatos';
import {usarCarga} from '../../../ganchos/usarCarga';
import {type OsDetalhe, type Perfil, cmd} from '../../../ponte';
import {podeReceber, troco} from './regras';
import {vencimentoProposto} from './vencimento';
import type {AcoesOs} from './tipos';

/** The method choice that registers the value as receivable later. */
export const PRAZO = 'prazo';

export function usarPagamento(
  os: OsDetalhe,
  perfil: Perfil,
  lancarPagamento: AcoesOs['lancarPagamento'],
) {
  const [valor, setValor] = useState(() => Math.max(0, os.falta));
  const [forma, setForma] = useState<string>(PRAZO);
  // A prazo is due a month on, as at the counter; a second one a month after the last.
  const proposto = vencimentoProposto(os);
  const [vencimento, setVencimento] = useState(proposto);
  useEffect(() => setVencimento(proposto), [proposto]);
  const [observacao, setObservacao] = useState('');
  const [ultimoTroco, setUltimoTroco] = useState(0);

  useEffect(() => setValor(Math.max(0, os.falta)), [os.falta]);
  // The first method is chosen as the list arrives, before it is drawn.
  const formas =
    usarCarga(
      () =>
        cmd.formasPagamento().then((l) => {
          if (l.length) setForma(String(l[0].id));
          return l;
        }),
      [],
      {falha: 'vazia'},
    ).dados ?? [];

  const prazo = forma === PRAZO;
  const escolhida = prazo ? undefined : formas.find((f) => String(f.id) === forma);
  const emDinheiro = !prazo && ehDinheiro(escolhida?.nome);
  const conta = troco(valor, os.falta, emDinheiro);

  return {
    valor,
    setValor,
    forma,
    setForma,
    vencimento,
    setVencimento,
    observacao,
    setObservacao,
    ultimoTroco,
    formas,
    prazo,
    emDinheiro,
    conta,
    pode: podeReceber(perfil),
    lancar: async () => {
      const dado = conta.troco;
      const texto = prazo
        ? 'Lançado a prazo.'
        : dado > 0
          ? `Pagamento registrado. Troco: ${dinheiro(dado)}.`
          : 'Pagamento registrado.';
      const feito = await lancarPagamento(
        {
          valor: conta.registrado,
          forma_pagamento_id: prazo ? null : Number(forma),
          a_prazo: prazo,
          vencimento: prazo ? vencimento : null,
          observacao,
          // In cash, what the client handed over: the receipt prints it with the change.
          valor_dado: emDinheiro ? valor : null,
        },
        texto,
      );
      if (feito) {
        setObservacao('');
        setUltimoTroco(dado);
      }
    },
  };
}
