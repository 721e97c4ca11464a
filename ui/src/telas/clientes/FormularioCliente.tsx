// Registering or editing a client: person or company, document checked on the page.
import {useState} from 'preact/hooks';

import {Abas, Campo, DialogoFormulario} from '../../componentes';
import {usarFoco} from '../../ganchos/usarFoco';
import {cpfCnpjValido, mascaraCpfCnpj, mascaraTelefone} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {type Cliente, type Id, maximos} from '../../ponte';
import './clientes.css';

const TIPOS = [
  {id: 'PF', rotulo: 'Pessoa física'},
  {id: 'PJ', rotulo: 'Empresa'},
] as const;

export const ERRO_NOME_CLIENTE = 'Informe o nome do cliente.';
export const ERRO_CPF_CNPJ = 'CPF ou CNPJ inválido. Confira os números.';

/**
 * Whether the document field is marked red while typed: only once it holds a whole CPF or CNPJ
 * (11 or 14 digits, or 14 characters with letters) that fails the check digits; a shorter text is
 * judged on save.
 */
export function documentoMarcado(doc: string): boolean {
  const n = doc.replace(/[^0-9A-Za-z]/g, '').length;
  // A letter makes the text a CNPJ, whole only at 14.
  const inteiro = /[A-Za-z]/.test(doc) ? n === 14 : n === 11 || n === 14;
  return inteiro && !cpfCnpjValido(doc);
}

function CampoTelefone(p: {rotulo: string; valor: string; aoMudar: (v: string) => void}) {
  return (
    <Campo rotulo={p.rotulo}>
      <input
        type="tel"
        inputMode="tel"
        placeholder="(00) 0 0000-0000"
        value={p.valor}
        onInput={(e) => {
          const v = mascaraTelefone(e.currentTarget.value);
          e.currentTarget.value = v;
          p.aoMudar(v);
        }}
      />
    </Campo>
  );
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
  const salvar = usarAcao(async (escritas) => {
    if (!c.nome.trim()) throw ERRO_NOME_CLIENTE;
    if (c.cpf_cnpj && !cpfCnpjValido(c.cpf_cnpj)) throw ERRO_CPF_CNPJ;
    aoSalvar(await escritas.clienteSalvar(c));
  });
  const marcado = documentoMarcado(c.cpf_cnpj);
  const campoNome = usarFoco<HTMLInputElement>();

  return (
    <DialogoFormulario
      titulo={c.id === null ? 'Novo cliente' : 'Editar cliente'}
      largo
      noValidate
      acao={salvar}
      aoFechar={aoFechar}
    >
      <div>
        <Abas
          rotulo="Tipo de cliente"
          opcoes={TIPOS}
          valor={c.tipo}
          aoMudar={(tipo) => {
            mudar({tipo});
            // The type chosen, the name comes next.
            campoNome.current?.focus();
          }}
        />
      </div>
      <div class="grade linha-nome-doc">
        <Campo rotulo={pj ? 'Nome da empresa *' : 'Nome *'}>
          <input
            ref={campoNome}
            maxLength={maximos.Cliente.nome}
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
        <CampoTelefone
          rotulo="Telefone"
          valor={c.telefone}
          aoMudar={(v) =>
            // The WhatsApp follows the phone until it is edited apart.
            setC((a) => ({
              ...a,
              telefone: v,
              whatsapp: a.whatsapp === a.telefone ? v : a.whatsapp,
            }))
          }
        />
        <CampoTelefone rotulo="WhatsApp" valor={c.whatsapp} aoMudar={(v) => mudar({whatsapp: v})} />
        <Campo rotulo="E-mail">
          <input
            type="email"
            maxLength={maximos.Cliente.email}
            value={c.email}
            onInput={(e) => mudar({email: e.currentTarget.value})}
          />
        </Campo>
      </div>
      <Campo rotulo="Endereço">
        <input
          maxLength={maximos.Cliente.endereco}
          placeholder="Rua, número, bairro, cidade"
          value={c.endereco}
          onInput={(e) => mudar({endereco: e.currentTarget.value})}
        />
      </Campo>
      <Campo rotulo="Observações">
        <textarea
          rows={3}
          maxLength={maximos.Cliente.observacoes}
          value={c.observacoes}
          onInput={(e) => mudar({observacoes: e.currentTarget.value})}
        />
      </Campo>
    </DialogoFormulario>
  );
}
