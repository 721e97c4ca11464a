// The login over a screen whose session the server ended (restarted, the user's password or
// profile changed, the user deactivated): what is typed on the screen stays, and after the login
// the action the clerk had pressed runs again with its key.
import {useId, useState} from 'preact/hooks';

import {CaixaErro, Campo} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {focarAoMontar} from '../../ganchos/usarFoco';
import type {Sessao} from '../../ponte';

export interface PropsEntrarDeNovo {
  /** The user whose session ended: the one who logs in again. */
  sessao: Sessao;
  /** Why the server ended it, as it said. */
  motivo: string;
  aoEntrar: (s: Sessao) => void;
  /** To the login screen, where another user may log in (the screen is left). */
  aoSair: () => void;
}

export function EntrarDeNovo({sessao, motivo, aoEntrar, aoSair}: PropsEntrarDeNovo) {
  const [senha, setSenha] = useState('');
  const titulo = useId();
  // Not run again after a login: it is that login.
  const entrar = usarAcao(async (c) => aoEntrar(await c.entrar(sessao.login, senha)), {
    repetirAposLogin: false,
  });

  return (
    // Above the screen's own dialogs (the form being typed may be one), below the server's overlay.
    <div class="modal-fundo sessao-fundo">
      <form
        class="modal sessao-cartao"
        role="dialog"
        aria-modal="true"
        aria-labelledby={titulo}
        onSubmit={(e) => {
          e.preventDefault();
          if (!entrar.rodando) void entrar.rodar();
        }}
      >
        <div class="modal-topo">
          <h2 id={titulo}>Entrar novamente</h2>
        </div>
        <div class="modal-corpo formulario">
          {motivo && (
            <div class="aviso" role="status">
              {motivo}
            </div>
          )}
          <p class="suave">
            {sessao.nome}, o que está na tela continua aqui. Entre de novo para seguir de onde
            parou.
          </p>
          <CaixaErro msg={entrar.erro} />
          <Campo rotulo="Usuário">
            <input value={sessao.login} readOnly autoComplete="username" spellcheck={false} />
          </Campo>
          <Campo rotulo="Senha">
            <input
              ref={focarAoMontar}
              type="password"
              autoComplete="current-password"
              value={senha}
              onInput={(e) => setSenha(e.currentTarget.value)}
            />
          </Campo>
        </div>
        <div class="modal-rodape">
          <button type="button" class="btn" onClick={aoSair}>
            Sair
          </button>
          <span class="espaco" />
          <button type="submit" class="btn primario" disabled={entrar.rodando}>
            Entrar
          </button>
        </div>
      </form>
    </div>
  );
}
