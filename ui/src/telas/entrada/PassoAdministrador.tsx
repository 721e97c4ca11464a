import {useState} from 'preact/hooks';

import {CaixaErro, Campo, CampoSenha} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {focarAoMontar} from '../../ganchos/usarFoco';
import {type Sessao, maximosComandos} from '../../ponte';
import {TelaEntrada} from './TelaEntrada';

export const ERRO_SENHAS = 'As senhas não conferem.';

/** First run, step 3: the first administrator, then its recovery key, shown this once. */
export function PassoAdministrador({aoConcluir}: {aoConcluir: (s: Sessao) => void}) {
  const [nome, setNome] = useState('');
  const [login, setLogin] = useState('');
  const [senha, setSenha] = useState('');
  const [repetida, setRepetida] = useState('');
  const [criado, setCriado] = useState<[Sessao, string] | null>(null);
  const criar = usarAcao(async (c) => {
    if (senha !== repetida) throw ERRO_SENHAS;
    setCriado(await c.criarAdmin(nome, login, senha));
  });

  if (criado)
    return <ChaveRecuperacao chave={criado[1]} aoContinuar={() => aoConcluir(criado[0])} />;

  return (
    <TelaEntrada
      passo={3}
      titulo="Administrador"
      subtitulo="Crie o acesso do dono ou gerente. Depois ele cadastra atendentes e técnicos em Usuários."
      aoEnviar={() => void criar.rodar()}
    >
      <CaixaErro msg={criar.erro} />
      <div class="entrada-campos">
        <Campo rotulo="Nome">
          <input
            ref={focarAoMontar}
            maxLength={maximosComandos.auth_criar_admin.nome}
            value={nome}
            onInput={(e) => setNome(e.currentTarget.value)}
          />
        </Campo>
        <Campo rotulo="Usuário (para entrar)">
          <input
            spellcheck={false}
            autoComplete="username"
            maxLength={maximosComandos.auth_criar_admin.login}
            value={login}
            onInput={(e) => setLogin(e.currentTarget.value)}
          />
        </Campo>
        <CampoSenha rotulo="Senha" valor={senha} aoMudar={setSenha} />
        <CampoSenha rotulo="Repita a senha" valor={repetida} aoMudar={setRepetida} />
      </div>
      <button type="submit" class="btn primario cheio entrada-enviar" disabled={criar.rodando}>
        Criar administrador
      </button>
    </TelaEntrada>
  );
}

function ChaveRecuperacao({chave, aoContinuar}: {chave: string; aoContinuar: () => void}) {
  const [anotei, setAnotei] = useState(false);
  return (
    <TelaEntrada
      larga
      titulo="Guarde sua chave de recuperação"
      subtitulo={
        <>
          Se o administrador esquecer a senha, esta chave é a <b>única forma</b> de recuperar o
          acesso, porque o programa funciona sem internet. Anote em papel ou tire uma foto.
        </>
      }
      aoEnviar={() => {
        if (anotei) aoContinuar();
      }}
    >
      <div
        class="chave-recuperacao mono"
        data-testid="chave-recuperacao"
        onClick={(e) => getSelection()?.selectAllChildren(e.currentTarget)}
      >
        {chave}
      </div>
      <div class="linha chave-acoes">
        <button
          type="button"
          class="btn"
          onClick={() => void navigator.clipboard?.writeText(chave).catch(() => undefined)}
        >
          Copiar
        </button>
      </div>
      <label class="linha marcar">
        <input
          ref={focarAoMontar}
          type="checkbox"
          checked={anotei}
          onChange={(e) => setAnotei(e.currentTarget.checked)}
        />
        Anotei a chave de recuperação em local seguro
      </label>
      <button type="submit" class="btn primario cheio entrada-enviar" disabled={!anotei}>
        Continuar
      </button>
    </TelaEntrada>
  );
}
