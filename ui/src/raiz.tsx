import {useState} from 'preact/hooks';

import {CaixaErro} from './componentes';
import {type EstadoRaiz, usarRaiz} from './ganchos/usarRaiz';
import {ContextoDuvidas} from './ganchos/usarDuvidas';
import {ContextoRetomada} from './ganchos/usarRetomada';
import {AguardandoServidor} from './telas/entrada/AguardandoServidor';
import {EntrarDeNovo} from './telas/entrada/EntrarDeNovo';
import {EscolhaModo} from './telas/entrada/EscolhaModo';
import {PassoAdministrador} from './telas/entrada/PassoAdministrador';
import {PassoEmpresa} from './telas/entrada/PassoEmpresa';
import {TelaLogin} from './telas/entrada/TelaLogin';
import {AvisoAguardando} from './telas/principal/AvisoAguardando';
import {AvisoServidorIndisponivel} from './telas/principal/AvisoServidorIndisponivel';
import {AvisoTelaRecarregada} from './telas/principal/AvisoTelaRecarregada';
import {DialogoPedidosPendentes} from './telas/principal/DialogoPedidosPendentes';
import {TelaPrincipal} from './telas/principal/TelaPrincipal';
import {AvisoOutroServidor} from './telas/principal/AvisoOutroServidor';
import './telas/entrada/entrada.css';

/** Which screen the program shows: its state and loads live in usarRaiz, VistaRaiz draws them. */
export function Raiz() {
  return <VistaRaiz e={usarRaiz()} />;
}

/** Mode choice, first-run steps, login, or the main shell, with what stands over them. */
export function VistaRaiz({e}: {e: EstadoRaiz}) {
  return (
    <ContextoRetomada.Provider value={e.retomada}>
      <ContextoDuvidas.Provider value={e.duvidas}>
        <Conteudo e={e} />
        <AvisoTelaRecarregada />
      </ContextoDuvidas.Provider>
    </ContextoRetomada.Provider>
  );
}

function Conteudo({e}: {e: EstadoRaiz}) {
  const {local, estado, sessao, terminal} = e;
  const [senhaLonga, setSenhaLonga] = useState(false);
  if (e.erro) {
    return (
      <div class="entrada">
        <div class="entrada-cartao">
          <CaixaErro msg={`Não foi possível abrir o programa: ${e.erro}`} />
        </div>
      </div>
    );
  }
  if (!local) return null;
  if (!local.modo) return <EscolhaModo aoConcluir={e.carregar} />;

  const aviso = (cheia: boolean) =>
    e.indisponivel && (
      <AvisoServidorIndisponivel
        servidor={local.servidor}
        cheia={cheia}
        aoVoltar={e.voltouServidor}
      />
    );
  // Told before anything else: nothing is sent to that server until the clerk chooses it.
  if (terminal && e.outroServidor) {
    return <AvisoOutroServidor servidor={local.servidor} texto={e.outroServidor} cheia={!estado} />;
  }
  if (!estado) return aviso(true) || null;

  let tela;
  if (terminal && (!estado.empresa_ok || !estado.admin_ok)) {
    tela = <AguardandoServidor aoTentar={e.carregar} />;
  } else if (!estado.empresa_ok) {
    tela = <PassoEmpresa aoConcluir={e.carregar} />;
  } else if (!estado.admin_ok) {
    tela = <PassoAdministrador aoConcluir={e.adminCriado} />;
  } else if (!sessao) {
    tela = (
      <TelaLogin
        aoEntrar={(s, senhaLonga) => {
          setSenhaLonga(senhaLonga);
          e.entrou(s);
        }}
        servidor={terminal ? local.servidor : null}
        motivo={e.motivo}
        aoLerMotivo={e.lerMotivo}
      />
    );
  } else {
    tela = (
      <TelaPrincipal
        sessao={sessao}
        terminal={terminal}
        aoSair={e.saiu}
        aoMudarSessao={e.mudouSessao}
        senhaLonga={senhaLonga}
      />
    );
  }
  const contar = e.pendentes.length > 0 || e.erroPendentes !== '';
  return (
    <>
      {tela}
      {sessao && e.reentrada && (
        <EntrarDeNovo
          sessao={sessao}
          motivo={e.motivo}
          aoEntrar={e.reentrou}
          aoSair={e.deixarSessao}
        />
      )}
      {sessao && !e.reentrada && contar && (
        <DialogoPedidosPendentes
          pedidos={e.pendentes}
          erro={e.erroPendentes}
          terminal={terminal}
          aoFechar={e.fecharPendentes}
        />
      )}
      {terminal && !e.indisponivel && <AvisoAguardando />}
      {aviso(false)}
    </>
  );
}
