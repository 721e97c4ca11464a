import {useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro, CaixaOk, Campo, CampoSenha} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {type Sessao, maximos, maximosComandos} from '../../ponte';
import {ERRO_SENHAS} from './PassoAdministrador';
import {TelaEntrada} from './TelaEntrada';

export interface PropsTelaLogin {
  /** `senhaLonga`: the password typed passes today's bound (stored before it): a new one is asked. */
  aoEntrar: (s: Sessao, senhaLonga: boolean) => void;
  /** A terminal's server address. */
  servidor?: string | null;
  /** Why the last session ended (the failure that ended it), shown until the next attempt. */
  motivo?: string;
  /** A login or a recovery is tried, or the other form opened: the reason has been read. */
  aoLerMotivo?: () => void;
}

/** Login, and the password recovery with the administrator's key. */
export function TelaLogin({aoEntrar, servidor, motivo, aoLerMotivo}: PropsTelaLogin) {
  const [recuperar, setRecuperar] = useState(false);
  const [login, setLogin] = useState('');
  const [senha, setSenha] = useState('');
  const [chave, setChave] = useState('');
  const [nova, setNova] = useState('');
  const [repetida, setRepetida] = useState('');
  const [sucesso, setSucesso] = useState('');
  const usuario = useRef<HTMLInputElement>(null);
  // The page honours autofocus only for the field it first loads with: after "Sair" or an ended
  // session the next person types straight into "Usuário", and so on each switch of form.
  useEffect(() => usuario.current?.focus(), [recuperar]);

  const entrar = usarAcao(async (c) => {
    aoLerMotivo?.();
    aoEntrar(await c.entrar(login, senha), [...senha].length > maximos.UsuarioIn.senha);
  });
  const alterar = usarAcao(async (c) => {
    aoLerMotivo?.();
    if (nova !== repetida) throw ERRO_SENHAS;
    await c.recuperar(login, chave, nova);
    trocar(false);
    setSucesso('Senha alterada. Entre com a nova senha.');
  });

  function trocar(paraRecuperar: boolean) {
    aoLerMotivo?.();
    entrar.setErro('');
    alterar.setErro('');
    setSucesso('');
    setSenha('');
    setNova('');
    setRepetida('');
    setChave('');
    setRecuperar(paraRecuperar);
  }

  const campoUsuario = (
    <Campo rotulo="Usuário">
      <input
        ref={usuario}
        autoFocus
        spellcheck={false}
        autoComplete="username"
        maxLength={maximosComandos.auth_entrar.login}
        value={login}
        onInput={(e) => setLogin(e.currentTarget.value)}
      />
    </Campo>
  );

  if (recuperar) {
    return (
      <TelaEntrada
        titulo="Recuperar senha"
        subtitulo="Administrador: use a chave de recuperação mostrada quando o acesso foi criado. Demais usuários: peça ao administrador."
        aoEnviar={() => void alterar.rodar()}
      >
        <CaixaErro msg={alterar.erro} />
        <div class="entrada-campos">
          {campoUsuario}
          <Campo rotulo="Chave de recuperação">
            <textarea
              rows={2}
              class="chave-campo"
              placeholder="XXXXX-XXXXX-XXXXX-XXXXX"
              spellcheck={false}
              maxLength={maximosComandos.auth_recuperar.chave}
              value={chave}
              onInput={(e) => setChave(e.currentTarget.value)}
            />
          </Campo>
          <CampoSenha rotulo="Nova senha" valor={nova} aoMudar={setNova} />
          <CampoSenha rotulo="Repita a senha" valor={repetida} aoMudar={setRepetida} />
        </div>
        <button type="submit" class="btn primario cheio entrada-enviar" disabled={alterar.rodando}>
          Alterar senha
        </button>
        <div class="entrada-links">
          <button type="button" class="btn link" onClick={() => trocar(false)}>
            Voltar para o login
          </button>
        </div>
      </TelaEntrada>
    );
  }

  return (
    <TelaEntrada
      titulo="Entrar"
      subtitulo={
        <>
          Informe seu usuário e senha.
          {servidor && (
            <span class="etiqueta entrada-servidor">Terminal · servidor {servidor}</span>
          )}
        </>
      }
      aoEnviar={() => void entrar.rodar()}
    >
      {motivo && <div class="aviso">{motivo}</div>}
      <CaixaOk msg={sucesso} />
      <CaixaErro msg={entrar.erro} />
      <div class="entrada-campos">
        {campoUsuario}
        <CampoSenha rotulo="Senha" valor={senha} aoMudar={setSenha} atual />
      </div>
      <button type="submit" class="btn primario cheio entrada-enviar" disabled={entrar.rodando}>
        Entrar
      </button>
      <div class="entrada-links">
        <button type="button" class="btn link" onClick={() => trocar(true)}>
          Esqueci a senha
        </button>
      </div>
    </TelaEntrada>
  );
}
