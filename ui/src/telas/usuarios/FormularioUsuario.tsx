import {useState} from 'preact/hooks';

import {Campo, CampoSenha, DialogoFormulario} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {PERFIS, type Perfil, type UsuarioIn, maximos} from '../../ponte';
import {ERRO_SENHAS} from '../entrada/PassoAdministrador';

export interface PropsFormularioUsuario {
  inicial: UsuarioIn;
  aoFechar: () => void;
  aoSalvar: () => void;
}

/** The commission typed: a number with its fraction; anything else is 0. */
export function comissaoDigitada(texto: string): number {
  const n = Number(texto.replace(',', '.'));
  return texto.trim() !== '' && Number.isFinite(n) ? n : 0;
}

export function FormularioUsuario({inicial, aoFechar, aoSalvar}: PropsFormularioUsuario) {
  const [u, setU] = useState<UsuarioIn>(inicial);
  const [repetida, setRepetida] = useState('');
  // What is being typed ("7.", "") stays in the field while the record holds its number.
  const [comissao, setComissao] = useState(String(inicial.comissao_padrao_pct));
  const mudar = (campos: Partial<UsuarioIn>) => setU((atual) => ({...atual, ...campos}));
  const novo = u.id === null;
  const salvar = usarAcao(async (c) => {
    if (u.senha !== repetida) throw ERRO_SENHAS;
    await c.usuarioSalvar(u);
    aoSalvar();
  });

  return (
    <DialogoFormulario
      titulo={novo ? 'Novo usuário' : 'Editar usuário'}
      acao={salvar}
      aoFechar={aoFechar}
    >
      <Campo rotulo="Nome">
        <input
          autoFocus
          maxLength={maximos.UsuarioIn.nome}
          value={u.nome}
          onInput={(e) => mudar({nome: e.currentTarget.value})}
        />
      </Campo>
      <div class="grade g2">
        <Campo rotulo="Usuário (para entrar)">
          <input
            maxLength={maximos.UsuarioIn.login}
            spellcheck={false}
            autoComplete="off"
            value={u.login}
            onInput={(e) => mudar({login: e.currentTarget.value})}
          />
        </Campo>
        <Campo rotulo="Perfil">
          <select
            value={u.perfil}
            onChange={(e) => mudar({perfil: e.currentTarget.value as Perfil})}
          >
            {PERFIS.map((p) => (
              <option key={p.id} value={p.id}>
                {p.nome}
              </option>
            ))}
          </select>
        </Campo>
      </div>
      <Campo
        rotulo="Comissão padrão (%)"
        dica="Sugerida quando o técnico for colocado numa OS. Pode ser mudada em cada OS."
      >
        <input
          type="number"
          min={0}
          max={100}
          step={0.5}
          value={comissao}
          onInput={(e) => {
            setComissao(e.currentTarget.value);
            mudar({comissao_padrao_pct: comissaoDigitada(e.currentTarget.value)});
          }}
        />
      </Campo>
      <div class="grade g2">
        <CampoSenha
          rotulo={novo ? 'Senha' : 'Nova senha (deixe vazio para manter)'}
          valor={u.senha}
          aoMudar={(v) => mudar({senha: v})}
        />
        <CampoSenha rotulo="Repita a senha" valor={repetida} aoMudar={setRepetida} />
      </div>
      {!novo && (
        <label class="linha marcar">
          <input
            type="checkbox"
            checked={u.ativo}
            onChange={(e) => mudar({ativo: e.currentTarget.checked})}
          />
          Ativo (desmarque para bloquear o acesso sem apagar o histórico)
        </label>
      )}
    </DialogoFormulario>
  );
}
