// The clients screen: search, register, and open a client's detail.
import {useState} from 'preact/hooks';

import {CaixaErro, Corte, Partes, Tabela} from '../../componentes';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Cliente, type Id, clientePadrao, cmd, maximosComandos} from '../../ponte';
import type {PropsTela} from '../tela';
import {BuscaTela} from './BuscaTela';
import {DetalheCliente} from './DetalheCliente';
import {FormularioCliente} from './FormularioCliente';
import './clientes.css';

/** The phone and, when it differs, the WhatsApp. */
export function telefonesCliente(c: Cliente): string[] {
  const t = [c.telefone, c.whatsapp !== c.telefone ? c.whatsapp : ''].filter(Boolean);
  return t.length ? t : ['—'];
}

export function TelaClientes(_: PropsTela) {
  const [busca, setBusca] = useState('');
  const carga = usarCarga(() => cmd.clientes(busca), [busca], {falha: 'mostrar'});
  const [novo, setNovo] = useState(false);
  const [aberto, setAberto] = useState<Id | null>(null);
  const lista = carga.dados;

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Clientes</h1>
          <div class="suave">Pessoas e empresas que trazem aparelhos para conserto.</div>
        </div>
        <div class="topo-acoes">
          <button type="button" class="btn primario" onClick={() => setNovo(true)}>
            + Novo cliente
          </button>
        </div>
      </div>
      <BuscaTela
        maximo={maximosComandos.clientes_listar.busca}
        valor={busca}
        aoMudar={setBusca}
        placeholder="Nome, telefone, CPF/CNPJ ou e-mail"
      />
      <CaixaErro msg={carga.erro} />
      <div class="painel sem-recheio">
        {lista === undefined ? (
          <div class="vazio">{carga.carregando ? 'Carregando...' : ''}</div>
        ) : lista.length === 0 ? (
          <div class="vazio">
            {busca.trim() ? 'Nenhum cliente encontrado.' : 'Nenhum cliente cadastrado ainda.'}
          </div>
        ) : (
          <Tabela class="tabela clicavel" aria-label="Clientes">
            <thead>
              <tr>
                <th>Nome</th>
                <th>Telefone / WhatsApp</th>
                <th>CPF / CNPJ</th>
                <th class="cede">E-mail</th>
                <th class="direita">Aparelhos</th>
              </tr>
            </thead>
            <tbody>
              {lista.map((c) => (
                <tr key={c.id} onClick={() => setAberto(c.id)}>
                  <td>
                    <Corte texto={c.nome} forte duasLinhas>
                      {c.tipo === 'PJ' && <span class="etiqueta etiqueta-pj">PJ</span>}
                    </Corte>
                  </td>
                  {/* Two numbers stand one above the other where the name needs the room. */}
                  <td class="texto">
                    <Partes partes={telefonesCliente(c)} />
                  </td>
                  <td>{c.cpf_cnpj || '—'}</td>
                  <td class="suave">
                    <Corte texto={c.email || '—'} />
                  </td>
                  <td class="direita">{c.equipamentos}</td>
                </tr>
              ))}
            </tbody>
          </Tabela>
        )}
      </div>
      {novo && (
        <FormularioCliente
          inicial={clientePadrao()}
          aoFechar={() => setNovo(false)}
          aoSalvar={(id) => {
            setNovo(false);
            carga.recarregar();
            setAberto(id);
          }}
        />
      )}
      {aberto !== null && (
        <DetalheCliente
          id={aberto}
          aoFechar={() => {
            setAberto(null);
            carga.recarregar();
          }}
        />
      )}
    </div>
  );
}
