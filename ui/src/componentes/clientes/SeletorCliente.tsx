// Client picker: search by name, document or phone and choose one (a click, or Enter on the
// highlighted client or the first). After a pick the focus goes on to the next field; after
// "Trocar", back to the search.
import {useEffect, useRef} from 'preact/hooks';

import {BuscaLista} from '../BuscaLista';
import {Partes} from '../Partes';
import {enterEscolhe, usarBuscaLista} from '../usarBuscaLista';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Cliente, type Id, cmd, maximosComandos} from '../../ponte';
import {focarAoMontar} from '../../ganchos/usarFoco';
import {focarSeguinte} from '../foco';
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
  const mostraEscolhido = !!id && (!!cliente || escolhido.carregando);
  // What the clerk's last act on the picker was, for where the focus goes once it is drawn.
  const ato = useRef<'' | 'escolheu' | 'trocou'>('');
  const caixa = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (ato.current !== 'escolheu' || !mostraEscolhido || !caixa.current) return;
    ato.current = '';
    return focarSeguinte(caixa.current);
  }, [mostraEscolhido]);

  if (mostraEscolhido) {
    return (
      <div class="seletor-cliente escolhido" ref={caixa}>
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
              onClick={() => {
                ato.current = 'trocou';
                aoEscolher(null);
              }}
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
  return (
    <BuscaCliente
      aoEscolher={(c) => {
        ato.current = 'escolheu';
        aoEscolher(c);
      }}
      autoFocus={autoFocus || ato.current === 'trocou'}
    />
  );
}

function BuscaCliente({
  aoEscolher,
  autoFocus,
}: {
  aoEscolher: (c: Cliente) => void;
  autoFocus?: boolean;
}) {
  const b = usarBuscaLista(
    (busca) => cmd.clientes(busca.trim()),
    MAXIMO_SUGESTOES,
    'manter',
    (c) => c.nome,
  );

  return (
    <div class="seletor-cliente" ref={autoFocus ? focarAoMontar : undefined}>
      <BuscaLista
        maximo={maximosComandos.clientes_listar.busca}
        b={b}
        placeholder="Digite nome, telefone ou CPF do cliente"
        rotulo="Clientes encontrados"
        chave={(c) => c.id ?? c.nome}
        aoEscolher={aoEscolher}
        aoEnter={enterEscolhe(b.doEnter, aoEscolher)}
        emLinha
      >
        {(c) => (
          <>
            <b>{c.nome}</b>
            <ContatoCliente c={c} />
          </>
        )}
      </BuscaLista>
      {b.nada && (
        <div class="pequeno suave seletor-cliente-nada">
          Nenhum cliente encontrado. Cadastre em Clientes.
        </div>
      )}
    </div>
  );
}
