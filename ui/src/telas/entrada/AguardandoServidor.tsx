import {TelaEntrada} from './TelaEntrada';

/** A terminal whose server has no company or administrator yet. */
export function AguardandoServidor({aoTentar}: {aoTentar: () => void}) {
  return (
    <TelaEntrada
      titulo="Servidor ainda não configurado"
      subtitulo="Termine a configuração (empresa e administrador) no computador servidor e clique em Tentar de novo."
      aoEnviar={aoTentar}
    >
      <button type="submit" class="btn primario cheio">
        Tentar de novo
      </button>
    </TelaEntrada>
  );
}
