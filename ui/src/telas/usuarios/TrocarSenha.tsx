import {useState} from 'preact/hooks';

import {CaixaOk, CampoSenha, DialogoFormulario, Modal, RodapeDialogo} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {maximos} from '../../ponte';
import {ERRO_SENHAS} from '../entrada/PassoAdministrador';

/** Any logged-in user changes the own password; the session goes on. */
export function TrocarSenha({
  aoFechar,
  senhaLonga = false,
}: {
  aoFechar: () => void;
  /** Why it opened by itself: the password entered with passes today's bound. */
  senhaLonga?: boolean;
}) {
  const [atual, setAtual] = useState('');
  const [nova, setNova] = useState('');
  const [repetida, setRepetida] = useState('');
  const [feito, setFeito] = useState(false);
  const salvar = usarAcao(async (c) => {
    if (nova !== repetida) throw ERRO_SENHAS;
    await c.trocarSenha(atual, nova);
    setFeito(true);
  });

  if (feito) {
    return (
      <Modal
        titulo="Trocar minha senha"
        aoFechar={aoFechar}
        rodape={<RodapeDialogo fechar="Fechar" fecharPrincipal aoFechar={aoFechar} />}
      >
        <CaixaOk msg="Senha alterada." />
      </Modal>
    );
  }
  return (
    <DialogoFormulario titulo="Trocar minha senha" acao={salvar} aoFechar={aoFechar}>
      {senhaLonga && (
        <div class="aviso">
          {`Sua senha tem mais de ${maximos.UsuarioIn.senha} caracteres, o máximo de hoje. Escolha uma nova senha.`}
        </div>
      )}
      <CampoSenha rotulo="Senha atual" valor={atual} aoMudar={setAtual} atual autoFocus />
      <CampoSenha rotulo="Nova senha" valor={nova} aoMudar={setNova} />
      <CampoSenha rotulo="Repita a nova senha" valor={repetida} aoMudar={setRepetida} />
    </DialogoFormulario>
  );
}
