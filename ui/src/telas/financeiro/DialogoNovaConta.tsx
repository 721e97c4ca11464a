import {useState} from 'preact/hooks';

import {
  Campo,
  CampoDinheiro,
  CampoParcelas,
  CampoSugestoes,
  DialogoFormulario,
  SelectNome,
} from '../../componentes';
import {DATA_MAXIMA, erroData, erroParcelas, hoje, previaParcelas} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type ContaPagarIn, cmd, maximos} from '../../ponte';

const CATEGORIAS = [
  'Aluguel',
  'Energia',
  'Água',
  'Internet e telefone',
  'Salários',
  'Impostos',
  'Compras',
  'Outros',
];

function contaNova(): ContaPagarIn {
  return {
    descricao: '',
    categoria: '',
    fornecedor_id: null,
    valor: 0,
    parcelas: 1,
    primeiro_vencimento: hoje(),
    observacao: '',
  };
}

export function DialogoNovaConta(p: {aoFechar: () => void; aoSalvar: () => void}) {
  const [x, setX] = useState(contaNova);
  const fornecedores = usarCarga(() => cmd.fornecedores(''), [], {falha: 'manter'});
  const mudar = (parte: Partial<ContaPagarIn>) => setX((v) => ({...v, ...parte}));
  const acao = usarAcao(async (c) => {
    const erro = erroParcelas(x.parcelas) || erroData(x.primeiro_vencimento);
    if (erro) throw erro;
    await c.pagarCriar(x);
    p.aoSalvar();
  });
  const previa = previaParcelas(x.valor, x.parcelas, x.primeiro_vencimento);
  const erroVencimento = x.primeiro_vencimento ? erroData(x.primeiro_vencimento) : '';

  return (
    <DialogoFormulario titulo="Nova conta a pagar" acao={acao} aoFechar={p.aoFechar}>
      <Campo rotulo="Descrição *">
        <input
          type="text"
          maxLength={maximos.ContaPagarIn.descricao}
          autoFocus
          placeholder="Aluguel, energia, internet..."
          value={x.descricao}
          onInput={(e) => mudar({descricao: e.currentTarget.value})}
        />
      </Campo>
      <div class="campos-fluidos">
        <CampoSugestoes
          rotulo="Categoria"
          maxLength={maximos.ContaPagarIn.categoria}
          valor={x.categoria}
          aoMudar={(categoria) => mudar({categoria})}
          sugestoes={CATEGORIAS}
          rotuloLista="Categorias"
        />
        <Campo rotulo="Fornecedor">
          <SelectNome
            escolhido={fornecedores.dados?.find((f) => f.id === x.fornecedor_id)?.nome ?? '—'}
            value={x.fornecedor_id ?? ''}
            onChange={(e) => {
              const v = e.currentTarget.value;
              mudar({fornecedor_id: v ? Number(v) : null});
            }}
          >
            <option value="">—</option>
            {fornecedores.dados?.map((f) => (
              <option key={f.id} value={f.id ?? ''}>
                {f.nome}
              </option>
            ))}
          </SelectNome>
        </Campo>
      </div>
      <div class="grade g3">
        <Campo rotulo="Valor total">
          <CampoDinheiro valor={x.valor} aoMudar={(valor) => mudar({valor})} />
        </Campo>
        <CampoParcelas valor={x.parcelas} aoMudar={(parcelas) => mudar({parcelas})} />
        <Campo rotulo={x.parcelas > 1 ? '1º vencimento' : 'Vencimento'}>
          <input
            type="date"
            max={DATA_MAXIMA}
            value={x.primeiro_vencimento}
            onChange={(e) => mudar({primeiro_vencimento: e.currentTarget.value})}
          />
        </Campo>
      </div>
      {previa && <div class="pequeno suave">{previa}</div>}
      {erroVencimento && <div class="pequeno negativo">{erroVencimento}</div>}
    </DialogoFormulario>
  );
}
