import {useState} from 'preact/hooks';

import {CaixaErro, CampoBusca, Corte, Partes, Tabela} from '../../componentes';
import {contagem} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {focarAoMontar} from '../../ganchos/usarFoco';
import {type Fornecedor, cmd, fornecedorPadrao, maximosComandos} from '../../ponte';
import type {PropsTela} from '../tela';
import {FormFornecedor} from './FormFornecedor';
import '../estoque/estoque.css';

export function TelaFornecedores(_: PropsTela) {
  const [busca, setBusca] = useState('');
  const lista = usarCarga(() => cmd.fornecedores(busca), [busca], {falha: 'mostrar'});
  const [editando, setEditando] = useState<Fornecedor | null>(null);

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Fornecedores</h1>
          <div class="suave">De quem você compra peças e acessórios.</div>
        </div>
        <div class="topo-acoes">
          <button
            type="button"
            class="btn primario"
            onClick={() => setEditando(fornecedorPadrao())}
          >
            + Novo fornecedor
          </button>
        </div>
      </div>
      <CaixaErro msg={lista.erro} />
      <div class="est-filtros" ref={focarAoMontar}>
        <CampoBusca
          maximo={maximosComandos.fornecedores_listar.busca}
          valor={busca}
          aoMudar={setBusca}
          placeholder="Nome, contato ou CNPJ"
        />
      </div>
      <div class="painel">
        <TabelaFornecedores fornecedores={lista.dados} aoAbrir={setEditando} />
      </div>
      {editando && (
        <FormFornecedor
          inicial={editando}
          aoFechar={() => setEditando(null)}
          aoSalvar={() => {
            setEditando(null);
            lista.recarregar();
          }}
        />
      )}
    </div>
  );
}

export function TabelaFornecedores({
  fornecedores,
  aoAbrir,
}: {
  fornecedores: Fornecedor[] | undefined;
  aoAbrir: (f: Fornecedor) => void;
}) {
  if (!fornecedores) return <div class="vazio">Carregando...</div>;
  if (!fornecedores.length) return <div class="vazio">Nenhum fornecedor cadastrado.</div>;
  return (
    <Tabela class="tabela clicavel" aria-label="Fornecedores">
      <thead>
        <tr>
          <th>Nome</th>
          <th class="cede">Contato</th>
          <th>Telefone / WhatsApp</th>
          <th class="cede">E-mail</th>
          <th class="direita so-larga">Compras</th>
        </tr>
      </thead>
      <tbody>
        {fornecedores.map((f) => {
          const compras = contagem(f.compras, 'compra', 'compras');
          return (
            <tr key={f.id} onClick={() => aoAbrir(f)}>
              {/* Beside the telephones, a long name takes two lines before it is cut; where the
                  count gives its column to the names, it stands under the name. */}
              <td>
                <Corte texto={f.nome} forte duasLinhas />
                {f.cnpj_cpf && <div class="pequeno suave">{f.cnpj_cpf}</div>}
                <div class="pequeno suave so-estreita">{compras}</div>
              </td>
              <td>
                <Corte texto={f.contato || '—'} duasLinhas />
              </td>
              <td class="texto">
                <Partes partes={f.telefone || f.whatsapp ? [f.telefone, f.whatsapp] : ['—']} />
              </td>
              <td class="suave">
                <Corte texto={f.email || '—'} />
              </td>
              <td class="direita so-larga">{f.compras}</td>
            </tr>
          );
        })}
      </tbody>
    </Tabela>
  );
}
