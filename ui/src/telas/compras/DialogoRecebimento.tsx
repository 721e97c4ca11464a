import {useState} from 'preact/hooks';

import {
  Campo,
  CampoDinheiro,
  CampoInteiro,
  CampoParcelas,
  Corte,
  DialogoFormulario,
  Tabela,
} from '../../componentes';
import {DATA_MAXIMA, erroData, erroParcelas, hoje, previaParcelas} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {type Compra, type Id, maximos} from '../../ponte';
import {pendente, pendentes, primeiroRecebimento, valorAPagar} from './pedido';

/** What arrived of an order, its invoice and date, and optionally the payable it creates. */
export function DialogoRecebimento({
  compra,
  aoFechar,
  aoRecebido,
}: {
  compra: Compra;
  aoFechar: () => void;
  aoRecebido: () => void;
}) {
  const linhas = pendentes(compra);
  const [chegou, setChegou] = useState<Map<Id, number>>(
    () => new Map(linhas.map((i) => [i.id, pendente(i)])),
  );
  const [nota, setNota] = useState('');
  const [data, setData] = useState(hoje);
  const [lancar, setLancar] = useState(true);
  const [valor, setValor] = useState(() => valorAPagar(compra, chegou));
  const [parcelas, setParcelas] = useState(1);
  const [vencimento, setVencimento] = useState(hoje);
  const mudarChegou = (id: Id, qtd: number) => {
    const novo = new Map(chegou).set(id, qtd);
    setChegou(novo);
    setValor(valorAPagar(compra, novo));
  };
  // A date the core would refuse (a year of five digits) is told under the fields.
  const erroDatas = erroData(data) || (lancar ? erroData(vencimento) : '');
  const confirmar = usarAcao(async (c) => {
    const erro = (lancar ? erroParcelas(parcelas) : '') || erroDatas;
    if (erro) throw erro;
    await c.compraReceber(compra.id, {
      // Only the lines that arrived: an order kept from before its lines' bound may hold more
      // lines than one message may name.
      itens: linhas.flatMap((i): [Id, number][] => {
        const qtd = chegou.get(i.id) ?? 0;
        return qtd !== 0 ? [[i.id, qtd]] : [];
      }),
      numero_nota: nota,
      data,
      conta: lancar ? {valor, parcelas, primeiro_vencimento: vencimento} : null,
    });
    aoRecebido();
  });
  const previa = previaParcelas(valor, parcelas, vencimento);
  const comFreteDesconto =
    primeiroRecebimento(compra) && (compra.frete !== 0 || compra.desconto !== 0);

  return (
    <DialogoFormulario
      titulo={`Receber pedido nº ${compra.numero}`}
      largo
      acao={confirmar}
      fechar="Voltar"
      rotulo="Confirmar recebimento"
      aoFechar={aoFechar}
    >
      <div>
        Confira o que chegou. Se veio só parte, diminua a quantidade: o resto fica pendente no
        pedido.
      </div>
      <Tabela class="tabela" aria-label="Itens a receber">
        <thead>
          <tr>
            <th>Produto</th>
            <th class="direita">Pedido</th>
            <th class="direita">Já recebido</th>
            <th class="direita compra-col-chegou">Chegou agora</th>
          </tr>
        </thead>
        <tbody>
          {linhas.map((i) => (
            <tr key={i.id}>
              <td>
                <Corte texto={i.nome} duasLinhas />
              </td>
              <td class="direita">{i.qtd_pedida}</td>
              <td class="direita suave">{i.qtd_recebida}</td>
              <td class="est-tabela-campo">
                <label>
                  <span class="est-oculto">Chegou agora: {i.nome}</span>
                  <CampoInteiro
                    valor={chegou.get(i.id) ?? 0}
                    max={pendente(i)}
                    aoMudar={(n) => mudarChegou(i.id, n)}
                  />
                </label>
              </td>
            </tr>
          ))}
        </tbody>
      </Tabela>
      <div class="grade g2">
        <Campo rotulo="Nº da nota fiscal do fornecedor">
          <input
            maxLength={maximos.Recebimento.numero_nota}
            value={nota}
            onInput={(e) => setNota(e.currentTarget.value)}
          />
        </Campo>
        <Campo rotulo="Data do recebimento">
          <input
            type="date"
            max={DATA_MAXIMA}
            value={data}
            onInput={(e) => setData(e.currentTarget.value)}
          />
        </Campo>
      </div>
      <label class="linha marcar">
        <input
          type="checkbox"
          checked={lancar}
          onChange={(e) => setLancar(e.currentTarget.checked)}
        />{' '}
        Lançar em contas a pagar
      </label>
      {lancar && (
        <>
          <div class="grade g3">
            <Campo
              rotulo="Valor a pagar"
              dica={comFreteDesconto ? 'Inclui frete e desconto do pedido.' : undefined}
            >
              <CampoDinheiro valor={valor} aoMudar={setValor} />
            </Campo>
            <CampoParcelas valor={parcelas} aoMudar={setParcelas} />
            <Campo rotulo={parcelas > 1 ? '1º vencimento' : 'Vencimento'}>
              <input
                type="date"
                max={DATA_MAXIMA}
                value={vencimento}
                onInput={(e) => setVencimento(e.currentTarget.value)}
              />
            </Campo>
          </div>
          {/* What the payables will be, seen before they are made. */}
          {previa && !erroDatas && <div class="pequeno suave">{previa}</div>}
        </>
      )}
      {erroDatas && <div class="pequeno negativo">{erroDatas}</div>}
    </DialogoFormulario>
  );
}
