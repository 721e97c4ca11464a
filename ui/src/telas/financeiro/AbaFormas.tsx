import {useEffect, useState} from 'preact/hooks';

import {CaixaErro, Tabela} from '../../componentes';
import {usarAcao, usarAcoes} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Forma, type Id, cmd, maximos} from '../../ponte';
import {taxaDigitada} from './contas';

const mesma = (a: Forma, b: Forma) =>
  a.nome === b.nome && a.taxa_pct === b.taxa_pct && a.ativo === b.ativo;

/** The payment methods, each row edited in place. */
export function AbaFormas() {
  const carga = usarCarga(() => cmd.formasTodas(), [], {falha: 'manter'});
  // Edits by method id: they survive the list being read again after another row's save.
  const [edicoes, setEdicoes] = useState<Record<Id, Forma>>({});
  // The row last saved says so where its "Salvar" stood, whether Enter or the button saved it:
  // the focus may stay in its field, far from the button that goes.
  const [salva, setSalva] = useState<Id | null>(null);
  // Each row's save is an action of its own, with its own key.
  const salvar = usarAcoes(async (c, f: Forma) => {
    setSalva(null);
    await c.formaSalvar(f);
    setEdicoes(({[f.id!]: _, ...resto}) => resto);
    setSalva(f.id);
    carga.recarregar();
  });
  const nova = usarAcao(async (c, n: number) => {
    await c.formaSalvar({id: null, nome: `Nova forma ${n}`, taxa_pct: 0, ativo: true});
    carga.recarregar();
  });
  const editar = (f: Forma) => {
    setSalva((s) => (s === f.id ? null : s));
    setEdicoes((e) => ({...e, [f.id!]: f}));
  };

  const formas = carga.dados;
  return (
    <div class="painel formas">
      <CaixaErro msg={salvar.erro || nova.erro} />
      {formas && (
        <Tabela class="tabela" aria-label="Formas de pagamento">
          <thead>
            <tr>
              <th>Nome</th>
              <th class="direita">Taxa (%)</th>
              <th>Ativa</th>
              <th />
            </tr>
          </thead>
          <tbody>
            {formas.map((gravada) => {
              const f = edicoes[gravada.id!] ?? gravada;
              const gravar = () => void salvar.rodar(`salvar-${f.id}`, f);
              return (
                <tr
                  key={gravada.id}
                  // Enter in the row's name or fee saves it, as its "Salvar" does.
                  onKeyDown={(e) => {
                    const campo = e.target as HTMLInputElement;
                    if (e.key !== 'Enter' || campo.tagName !== 'INPUT' || campo.type === 'checkbox')
                      return;
                    e.preventDefault();
                    if (!mesma(f, gravada) && !salvar.rodando) gravar();
                  }}
                >
                  <td>
                    <input
                      type="text"
                      maxLength={maximos.Forma.nome}
                      aria-label="Nome"
                      value={f.nome}
                      onInput={(e) => editar({...f, nome: e.currentTarget.value})}
                    />
                  </td>
                  <td class="direita">
                    <CampoTaxa
                      valor={f.taxa_pct}
                      aoMudar={(taxa_pct) => editar({...f, taxa_pct})}
                    />
                  </td>
                  <td>
                    <input
                      type="checkbox"
                      aria-label="Ativa"
                      checked={f.ativo}
                      onChange={(e) => editar({...f, ativo: e.currentTarget.checked})}
                    />
                  </td>
                  <td class="direita">
                    {mesma(f, gravada) && salva === gravada.id && (
                      <span class="etiqueta pos" role="status">
                        Salva
                      </span>
                    )}
                    {!mesma(f, gravada) && (
                      <button
                        type="button"
                        class="btn mini primario"
                        disabled={salvar.rodando}
                        onClick={gravar}
                      >
                        Salvar
                      </button>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </Tabela>
      )}
      <div class="linha formas-rodape">
        <button
          type="button"
          class="btn"
          disabled={!formas || nova.rodando}
          onClick={() => void nova.rodar((formas?.length ?? 0) + 1)}
        >
          + Nova forma
        </button>
      </div>
      <p class="pequeno suave">
        A taxa é o percentual que a maquininha fica (ex.: crédito 3,5%). Ela não muda o preço para o
        cliente: é descontada do valor recebido no caixa do dia, no faturamento e na tela inicial.
        Vale para os recebimentos lançados depois da alteração; os já lançados mantêm a taxa da
        época. Formas desativadas somem dos pagamentos novos.
      </p>
    </div>
  );
}

/** The fee field: keeps what is being typed ("3,") while it means the same number. */
function CampoTaxa({valor, aoMudar}: {valor: number; aoMudar: (n: number) => void}) {
  const [texto, setTexto] = useState(String(valor));
  useEffect(() => {
    setTexto((t) => (taxaDigitada(t) !== valor ? String(valor) : t));
  }, [valor]);
  return (
    <input
      type="number"
      class="direita campo-taxa"
      aria-label="Taxa (%)"
      step={0.1}
      min={0}
      max={100}
      value={texto}
      onInput={(e) => {
        setTexto(e.currentTarget.value);
        aoMudar(taxaDigitada(e.currentTarget.value));
      }}
    />
  );
}
