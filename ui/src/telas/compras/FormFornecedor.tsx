import {useState} from 'preact/hooks';

import {Campo, DialogoFormulario} from '../../componentes';
import {cpfCnpjValido, mascaraCpfCnpj, mascaraTelefone} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {type Fornecedor, type Id, maximos} from '../../ponte';

export const ERRO_DOCUMENTO = 'CNPJ ou CPF inválido. Confira os números.';

export interface PropsFormFornecedor {
  inicial: Fornecedor;
  aoFechar: () => void;
  /** The saved supplier's id; null after a deletion. */
  aoSalvar: (id: Id | null) => void;
}

export function FormFornecedor({inicial, aoFechar, aoSalvar}: PropsFormFornecedor) {
  const [f, setF] = useState<Fornecedor>(inicial);
  const mudar = (campos: Partial<Fornecedor>) => setF((a) => ({...a, ...campos}));
  const novo = f.id === null;
  const salvar = usarAcao(async (c) => {
    if (f.cnpj_cpf.trim() && !cpfCnpjValido(f.cnpj_cpf)) throw ERRO_DOCUMENTO;
    aoSalvar(await c.fornecedorSalvar(f));
  });

  return (
    <DialogoFormulario
      titulo={novo ? 'Novo fornecedor' : inicial.nome}
      largo
      acao={salvar}
      aoFechar={aoFechar}
      excluir={
        novo
          ? undefined
          : {
              titulo: 'Excluir fornecedor',
              texto: `Excluir ${inicial.nome}?`,
              aoExcluir: async (c) => {
                await c.fornecedorExcluir(f.id!);
                aoSalvar(null);
              },
            }
      }
    >
      <div class="grade g2">
        <Campo rotulo="Nome *">
          <input
            autoFocus
            maxLength={maximos.Fornecedor.nome}
            value={f.nome}
            onInput={(e) => mudar({nome: e.currentTarget.value})}
          />
        </Campo>
        <Campo rotulo="CNPJ ou CPF">
          <input
            inputMode="numeric"
            value={f.cnpj_cpf}
            onInput={(e) => {
              const v = mascaraCpfCnpj(e.currentTarget.value);
              e.currentTarget.value = v;
              mudar({cnpj_cpf: v});
            }}
          />
        </Campo>
      </div>
      <div class="grade g3">
        <Campo rotulo="Pessoa de contato">
          <input
            maxLength={maximos.Fornecedor.contato}
            value={f.contato}
            onInput={(e) => mudar({contato: e.currentTarget.value})}
          />
        </Campo>
        <Campo rotulo="Telefone">
          <input
            inputMode="tel"
            value={f.telefone}
            onInput={(e) => {
              const v = mascaraTelefone(e.currentTarget.value);
              e.currentTarget.value = v;
              mudar({telefone: v});
            }}
          />
        </Campo>
        <Campo rotulo="WhatsApp">
          <input
            inputMode="tel"
            value={f.whatsapp}
            onInput={(e) => {
              const v = mascaraTelefone(e.currentTarget.value);
              e.currentTarget.value = v;
              mudar({whatsapp: v});
            }}
          />
        </Campo>
      </div>
      <Campo rotulo="E-mail">
        <input
          type="email"
          maxLength={maximos.Fornecedor.email}
          value={f.email}
          onInput={(e) => mudar({email: e.currentTarget.value})}
        />
      </Campo>
      <Campo rotulo="Observações">
        <textarea
          rows={3}
          maxLength={maximos.Fornecedor.observacoes}
          placeholder="Prazo de entrega, forma de pagamento, site para pedidos..."
          value={f.observacoes}
          onInput={(e) => mudar({observacoes: e.currentTarget.value})}
        />
      </Campo>
    </DialogoFormulario>
  );
}
