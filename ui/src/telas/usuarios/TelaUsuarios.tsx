import {useEffect, useState} from 'preact/hooks';

import {CaixaErro, Corte, Tabela} from '../../componentes';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {PERFIS, type Usuario, type UsuarioIn, cmd, nomePerfil} from '../../ponte';
import type {PropsTela} from '../tela';
import {FormularioUsuario} from './FormularioUsuario';

const pct = new Intl.NumberFormat('pt-BR', {maximumFractionDigits: 2});

export function usuarioNovo(): UsuarioIn {
  return {
    id: null,
    nome: '',
    login: '',
    perfil: 'atendente',
    ativo: true,
    comissao_padrao_pct: 0,
    senha: '',
  };
}

export function TelaUsuarios(_: PropsTela) {
  const {sessao, mudarSessao} = usarPrincipal();
  const carga = usarCarga(() => cmd.usuarios(), [], {falha: 'mostrar'});
  // The user logged in renamed (here, or from another computer): the sidebar says the new name.
  const eu = carga.dados?.find((u) => u.id === sessao.id);
  useEffect(() => {
    if (eu && (eu.nome !== sessao.nome || eu.login !== sessao.login)) {
      mudarSessao({...sessao, nome: eu.nome, login: eu.login});
    }
  }, [eu, sessao, mudarSessao]);
  const [editando, setEditando] = useState<UsuarioIn | null>(null);
  const editar = (u: Usuario) => setEditando({...u, senha: ''});

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Usuários</h1>
          <div class="suave">
            Cada pessoa da loja entra com o próprio usuário. O perfil define o que ela pode fazer.
          </div>
        </div>
        <div class="topo-acoes">
          <button type="button" class="btn primario" onClick={() => setEditando(usuarioNovo())}>
            + Novo usuário
          </button>
        </div>
      </div>
      <CaixaErro msg={carga.erro} />
      <div class="painel">
        {!carga.dados ? (
          <div class="vazio">{carga.carregando ? 'Carregando...' : ''}</div>
        ) : (
          <Tabela class="tabela clicavel" aria-label="Usuários">
            <thead>
              <tr>
                <th>Nome</th>
                <th>Usuário</th>
                <th>Perfil</th>
                <th class="direita">Comissão padrão</th>
                <th>Situação</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {carga.dados.map((u) => (
                <tr key={u.id} onClick={() => editar(u)}>
                  <td>
                    <Corte texto={u.nome} forte duasLinhas>
                      {u.id === sessao.id && <span class="pequeno suave">(você)</span>}
                    </Corte>
                  </td>
                  <td>{u.login}</td>
                  <td>
                    <span class="etiqueta">{nomePerfil(u.perfil)}</span>
                  </td>
                  <td class="direita">{pct.format(u.comissao_padrao_pct)}%</td>
                  <td>
                    {u.ativo ? (
                      <span class="etiqueta pos">Ativo</span>
                    ) : (
                      <span class="etiqueta">Desativado</span>
                    )}
                  </td>
                  <td class="direita">
                    <button type="button" class="btn mini">
                      Editar
                    </button>
                  </td>
                </tr>
              ))}
            </tbody>
          </Tabela>
        )}
      </div>
      <div class="painel">
        <div class="painel-titulo">Perfis</div>
        {PERFIS.map((p) => (
          <div key={p.id} class="lista-item perfil-item">
            <b class="perfil-nome">{p.nome}</b>
            <span class="suave">{p.desc}</span>
          </div>
        ))}
      </div>
      {editando && (
        <FormularioUsuario
          inicial={editando}
          aoFechar={() => setEditando(null)}
          aoSalvar={() => {
            setEditando(null);
            carga.recarregar();
          }}
        />
      )}
    </div>
  );
}
