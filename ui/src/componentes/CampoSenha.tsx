import {maximos, maximosComandos} from '../ponte';
import {Campo} from './Campo';

/** A labelled password field; `atual` marks the password already held (for the browser's filling). */
export function CampoSenha({
  rotulo,
  valor,
  aoMudar,
  atual = false,
  autoFocus = false,
}: {
  rotulo: string;
  valor: string;
  aoMudar: (valor: string) => void;
  atual?: boolean;
  autoFocus?: boolean;
}) {
  return (
    <Campo rotulo={rotulo}>
      <input
        type="password"
        maxLength={atual ? maximosComandos.auth_entrar.senha : maximos.UsuarioIn.senha}
        autoFocus={autoFocus}
        autoComplete={atual ? 'current-password' : 'new-password'}
        value={valor}
        onInput={(e) => aoMudar(e.currentTarget.value)}
      />
    </Campo>
  );
}
