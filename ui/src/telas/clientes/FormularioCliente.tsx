// Registering or editing a client: person or company, document checked on the page.
import {useState} from 'preact/hooks';

import {CaixaErro, Campo, Modal} from '../../componentes';
import {cpfCnpjValido, mascaraCpfCnpj, mascaraTelefone} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {type Cliente, type Id, cmd} from '../../ponte';
import './clientes.css';

export const ERRO_NOME_CLIENTE = 'Informe o nome do cliente.';
export const ERRO_CPF_CNPJ = 'CPF ou CNPJ inválido. Confira os números.';

/**
 * Whether the document field is marked red while typed: only once it holds a whole CPF or CNPJ
 * (11 or 14 characters) that fails the check digits; a shorter text is judged on save.
 */
export function documentoMarcado(doc: string): boolean {
  const n = doc.replace(/[^0-9A-Za-z]/g, '').length;
  return (n === 11 || n === 14) && !cpfCnpjValido(doc);
}

export interface PropsFormularioCliente {
  inicial: Cliente;
  aoFechar: () => void;
  aoSalvar: (id: Id) => void;
}

export function FormularioCliente({inicial, aoFechar, aoSalvar}: PropsFormularioCliente) {
  const [c, setC] = useState<Cliente>(inicial);
  const mudar = (campos: Partial<Cliente>) => setC((atual) => ({...atual, ...campos}));
  const pj = c.tipo === 'PJ';
  const salvar = usarAcao(async () => {
    if (!c.nome.trim()) throw ERRO_NOME_CLIENTE;
    if (c.cpf_cnpj && !cpfCnpjValido(c.cpf_cnpj)) throw ERRO_CPF_CNPJ;
    aoSalvar(await cmd.clienteSalvar(c));
  });
  const marcado = documentoMarcado(c.cpf_cnpj);

  return (
    <Modal
      titulo={c.id === null ? 'Novo cliente' : 'Editar cliente'}
      largo
      aoFechar={aoFechar}
      rodape={
        <>
          <button type="button" class="btn" onClick={aoFechar}>
            Cancelar
          </button>
          <button
            type="submit"
            form="formulario-cliente"
            class="btn primario"
            disabled={salvar.rodando}
          >
            Salvar
          </button>
        </>
      }
    >
      <form
        id="formulario-cliente"
        class="formulario"
        onSubmit={(e) => {
          e.preventDefault();
          void salvar.rodar();
        }}
      >
        <CaixaErro msg={salvar.erro} />
        <div class="abas-cliente" role="tablist" aria-label="Tipo de cliente">
          {(
            [
              ['PF', 'Pessoa física'],
              ['PJ', 'Empresa'],
            ] as const
          ).map(([tipo, nome]) => (
            <button
              key={tipo}
              type="button"
              role="tab"
              aria-selected={c.tipo === tipo}
              class={c.tipo === tipo ? 'aba-cliente ativa' : 'aba-cliente'}
              onClick={() => mudar({tipo})}
            >
              {nome}
            </button>
          ))}
        </div>
        <div class="grade linha-nome-doc">
          <Campo rotulo={pj ? 'Nome da empresa *' : 'Nome *'}>
            <input
              autoFocus
              maxLength={120}
              value={c.nome}
              onInput={(e) => mudar({nome: e.currentTarget.value})}
            />
          </Campo>
          <Campo
            rotulo={pj ? 'CNPJ' : 'CPF'}
            classe={marcado ? 'invalido' : undefined}
            dica={marcado ? 'Número inválido' : undefined}
          >
            <input
              inputMode="numeric"
              aria-invalid={marcado}
              value={c.cpf_cnpj}
              onInput={(e) => {
                const v = mascaraCpfCnpj(e.currentTarget.value);
                e.currentTarget.value = v;
                mudar({cpf_cnpj: v});
              }}
            />
          </Campo>
        </div>
        <div class="grade g3">
          <Campo rotulo="Telefone">
            <input
              type="tel"
              inputMode="tel"
              placeholder="(00) 0 0000-0000"
              value={c.telefone}
              onInput={(e) => {
                const v = mascaraTelefone(e.currentTarget.value);
                e.currentTarget.value = v;
                // The WhatsApp follows the phone until it is edited apart.
                setC((a) => ({
                  ...a,
                  telefone: v,
                  whatsapp: a.whatsapp === a.telefone ? v : a.whatsapp,
                }));
              }}
            />
          </Campo>
          <Campo rotulo="WhatsApp">
            <input
              type="tel"
              inputMode="tel"
              placeholder="(00) 0 0000-0000"
              value={c.whatsapp}
              onInput={(e) => {
                const v = mascaraTelefone(e.currentTarget.value);
                e.currentTarget.value = v;
                mudar({whatsapp: v});
              }}
            />
          </Campo>
          <Campo rotulo="E-mail">
            <input
              type="email"
              maxLength={100}
              value={c.email}
              onInput={(e) => mudar({email: e.currentTarget.value})}
            />
          </Campo>
        </div>
        <Campo rotulo="Endereço">
          <input
            maxLength={250}
            placeholder="Rua, número, bairro, cidade"
            value={c.endereco}
            onInput={(e) => mudar({endereco: e.currentTarget.value})}
          />
        </Campo>
        <Campo rotulo="Observações">
          <textarea
            rows={3}
            maxLength={1000}
            value={c.observacoes}
            onInput={(e) => mudar({observacoes: e.currentTarget.value})}
          />
        </Campo>
      </form>
    </Modal>
  );
}
