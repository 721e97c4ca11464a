// Client picker: search by name, document or phone and choose one.
import {useState} from 'preact/hooks';

import {CampoBusca} from '../CampoBusca';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Cliente, type Id, cmd} from '../../ponte';
import {focarAoMontar} from '../../ganchos/usarFoco';
import './clientes.css';

/** The most clients the picker lists under its search box. */
export const MAXIMO_SUGESTOES = 8;

/** The small line under a client's name: a phone and the document, the ones there are. */
export function contatoCliente(c: Cliente): string {
  return [c.telefone || c.whatsapp, c.cpf_cnpj].filter(Boolean).join(' · ');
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
  const escolhido = usarCarga(() => (id ? cmd.cliente(id) : Promise.resolve(null)), [id]);
  const cliente = id && escolhido.dados?.id === id ? escolhido.dados : null;

  if (id && (cliente || escolhido.carregando)) {
    return (
      <div class="seletor-cliente escolhido">
        {cliente ? (
          <>
            <div class="seletor-cliente-dados">
              <b>{cliente.nome}</b>
              <span class="pequeno suave">{contatoCliente(cliente)}</span>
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
        <div class="seletor-cliente-lista" role="list" aria-label="Clientes encontrados">
          {achados.map((c) => (
            <button
              key={c.id}
              type="button"
              role="listitem"
              class="seletor-cliente-opcao"
              onClick={() => aoEscolher(c)}
            >
              <b>{c.nome}</b>
              <span class="pequeno suave">{contatoCliente(c)}</span>
            </button>
          ))}
        </div>
      )}
      {texto && !lista.carregando && achados.length === 0 && (
        <div class="pequeno suave seletor-cliente-nada">
          Nenhum cliente encontrado. Cadastre em Clientes.
        </div>
      )}
    </div>
  );
}
