// Client picker: search by name, document or phone and choose one.
import {useState} from 'preact/hooks';

import {CampoBusca} from '../CampoBusca';
import {Partes} from '../Partes';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Cliente, type Id, cmd} from '../../ponte';
import {focarAoMontar} from '../../ganchos/usarFoco';
import './clientes.css';

/** The most clients the picker lists under its search box. */
export const MAXIMO_SUGESTOES = 8;

/** What the small line beside a client's name shows: a phone and the document, the ones there are. */
const partesContato = (c: Cliente) => [c.telefone || c.whatsapp, c.cpf_cnpj].filter(Boolean);

export function contatoCliente(c: Cliente): string {
  return partesContato(c).join(' · ');
}

function ContatoCliente({c}: {c: Cliente}) {
  return (
    <span class="pequeno suave">
      <Partes partes={partesContato(c)} />
    </span>
  );
}

export interface PropsSeletorCliente {
  /** The chosen client, or 0 for none. */
  id: Id;
  aoEscolher: (c: Cliente | null) => void;
  autoFocus?: boolean;
  /** The choice cannot be changed ("Trocar" is disabled). */
  travado?: boolean;
}

export function SeletorCliente({id, aoEscolher, autoFocus, travado}: PropsSeletorCliente) {
  const escolhido = usarCarga(() => (id ? cmd.cliente(id) : Promise.resolve(null)), [id], {
    falha: 'manter',
  });
  const cliente = id && escolhido.dados?.id === id ? escolhido.dados : null;

  if (id && (cliente || escolhido.carregando)) {
    return (
      <div class="seletor-cliente escolhido">
        {cliente ? (
          <>
            <div class="seletor-cliente-dados">
              <b>{cliente.nome}</b>
              <ContatoCliente c={cliente} />
            </div>
            <button
              type="button"
              class="btn mini"
              disabled={travado}
              onClick={() => aoEscolher(null)}
            >
              Trocar
            </button>
          </>
        ) : (
          <span class="suave">Carregando...</span>
        )}
      </div>
    );
  }
  return <BuscaCliente aoEscolher={aoEscolher} autoFocus={autoFocus} />;
}

function BuscaCliente({
  aoEscolher,
  autoFocus,
}: {
  aoEscolher: (c: Cliente) => void;
  autoFocus?: boolean;
}) {
  const [busca, setBusca] = useState('');
  const texto = busca.trim();
  const lista = usarCarga(
    () => (texto ? cmd.clientes(texto) : Promise.resolve([] as Cliente[])),
    [texto],
    {falha: 'manter'},
  );
  const achados = texto ? (lista.dados ?? []).slice(0, MAXIMO_SUGESTOES) : [];

  return (
    <div class="seletor-cliente" ref={autoFocus ? focarAoMontar : undefined}>
      <CampoBusca
        valor={busca}
        aoMudar={setBusca}
        placeholder="Digite nome, telefone ou CPF do cliente"
      />
      {texto && achados.length > 0 && (
        <ul class="seletor-cliente-lista" aria-label="Clientes encontrados">
          {achados.map((c) => (
            <li key={c.id}>
              <button type="button" class="seletor-cliente-opcao" onClick={() => aoEscolher(c)}>
                <b>{c.nome}</b>
                <ContatoCliente c={c} />
              </button>
            </li>
          ))}
        </ul>
      )}
      {texto && !lista.carregando && achados.length === 0 && (
        <div class="pequeno suave seletor-cliente-nada">
          Nenhum cliente encontrado. Cadastre em Clientes.
        </div>
      )}
    </div>
  );
}
