import {CaixaErro} from '../../componentes';
import {usarCarga} from '../../ganchos/usarCarga';
import {type EstadoSistema, type Modo, cmd} from '../../ponte';
import {PRODUTO, VERSAO} from '../../ponte/registros';
import {TelaEntrada} from './TelaEntrada';

const NOME_MODO: Record<Modo, string> = {
  local: 'Este computador',
  servidor: 'Servidor da rede',
  terminal: 'Terminal',
};

export function nomeModo(modo: Modo | null): string {
  return modo ? NOME_MODO[modo] : 'Ainda não escolhido';
}

/** What the program knows of this computer, drawn from `sistema_estado`. */
export function ResumoEstado({estado}: {estado: EstadoSistema}) {
  return (
    <ul class="estado-lista" aria-label="Estado do sistema">
      <li>
        <span class="rotulo">Modo deste computador</span>
        <span class="valor" data-testid="modo">
          {nomeModo(estado.modo)}
        </span>
      </li>
      <li>
        <span class="rotulo">Dados da empresa</span>
        <span class={estado.empresa_ok ? 'etiqueta pos valor' : 'etiqueta alerta valor'}>
          {estado.empresa_ok ? 'Cadastrados' : 'A cadastrar'}
        </span>
      </li>
      <li>
        <span class="rotulo">Administrador</span>
        <span class={estado.admin_ok ? 'etiqueta pos valor' : 'etiqueta alerta valor'}>
          {estado.admin_ok ? 'Criado' : 'A criar'}
        </span>
      </li>
    </ul>
  );
}

/** The first view: the program has started, and this is the computer's mode. */
export function TelaIniciado() {
  const {dados, erro, carregando} = usarCarga(() => cmd.estado(), []);
  return (
    <TelaEntrada titulo={PRODUTO} subtitulo="O programa foi iniciado e está pronto.">
      {erro ? (
        <CaixaErro msg={`Não foi possível abrir o programa: ${erro}`} />
      ) : carregando || !dados ? (
        <div class="carregando">Carregando...</div>
      ) : (
        <ResumoEstado estado={dados} />
      )}
      <div class="entrada-rodape">
        <span>Ordens de serviço para assistências técnicas</span>
        <span>Versão {VERSAO}</span>
      </div>
    </TelaEntrada>
  );
}
