// The Rede screen and its three panels, drawn from their state (usarRede).
import type {ComponentChildren} from 'preact';

import {
  CaixaErro,
  CaixaOk,
  Campo,
  CampoInteiro,
  Confirmacao,
  Corte,
  Tabela,
} from '../../componentes';
import {dataHoraBr} from '../../formatos';
import {compararVersoes} from '../../formatos/versoes';
import {type RedeLocal, VERSAO} from '../../ponte';
import type {EstadoMudancaModo, EstadoRede, EstadoServidor, EstadoTerminal} from './usarRede';

/** The header and the panel of this computer's mode; until `rede_local` answers, only its error. */
export function VistaRede({e, children}: {e: EstadoRede; children: ComponentChildren}) {
  if (!e.local) return <CaixaErro msg={e.erro} />;
  return (
    <div>
      <div class="topo">
        <div>
          <h1>Rede</h1>
          <div class="suave">Vários computadores da loja usando os mesmos dados.</div>
        </div>
      </div>
      {children}
    </div>
  );
}

export function VistaServidor({local, e}: {local: RedeLocal; e: EstadoServidor}) {
  const {terminais} = e;
  const emUso = (terminais ?? []).filter((t) => t.ativo).length;
  return (
    <>
      <CaixaErro msg={e.erro} />
      <CaixaOk msg={e.ok} />
      <div class="grade g2">
        <div class="painel">
          <div class="painel-titulo">
            Este computador é o servidor
            {local.rodando ? (
              <span class="etiqueta pos">No ar</span>
            ) : (
              <span class="etiqueta neg">Parado</span>
            )}
          </div>
          <p>
            Nos outros computadores, instale o Zantu OS, escolha <b>Terminal</b> e use este endereço
            (normalmente ele é encontrado sozinho):
          </p>
          <div
            class={local.ip ? 'endereco-servidor mono' : 'endereco-servidor'}
            data-testid="endereco-servidor"
          >
            {local.ip
              ? `${local.ip}:${local.porta}`
              : `Endereço na rede desconhecido · porta ${local.porta}`}
          </div>
          <p class="pequeno suave">
            Mantenha este computador ligado e o programa aberto. Fechar a janela só esconde o
            programa no ícone ao lado do relógio; para sair de vez, use o botão direito no ícone ›
            Sair.
          </p>
          <label class="linha marcar">
            <input
              type="checkbox"
              checked={e.autostart === true}
              disabled={e.autostart === null || e.ocupado}
              onChange={(ev) => e.mudarAutostart(ev.currentTarget.checked)}
            />
            Abrir o Zantu OS ao iniciar a sessão (minimizado)
          </label>
          <button type="button" class="btn" disabled={e.ocupado} onClick={e.liberarFirewall}>
            Liberar no firewall
          </button>
          <p class="pequeno suave">
            Se os terminais não acharem o servidor, clique acima (o sistema pede a senha de
            administrador) e confira se o firewall deste computador deixa entrar a rede da loja.
          </p>
        </div>
        <div class="painel">
          <div class="painel-titulo">Porta</div>
          <Campo
            rotulo="Porta do servidor"
            dica="Padrão 7420. Só mude se outro programa usar esta porta. Vale ao abrir o programa de novo."
          >
            <CampoInteiro valor={e.porta} aoMudar={e.setPorta} min={1024} />
          </Campo>
          <button
            type="button"
            class="btn salvar-porta"
            disabled={!e.portaMudou || e.ocupado}
            onClick={e.salvarPorta}
          >
            Salvar porta
          </button>
        </div>
      </div>
      <div class="painel">
        <div class="painel-titulo">
          Terminais
          <span class="espaco" />
          <span class="suave pequeno">{emUso} em uso agora</span>
        </div>
        {terminais && terminais.length > 0 ? (
          <Tabela class="tabela" aria-label="Terminais">
            <thead>
              <tr>
                <th>Computador</th>
                <th>IP</th>
                <th>Usuário</th>
                <th>Versão</th>
                <th>Último contato</th>
                <th>Situação</th>
                <th>Conhecido</th>
              </tr>
            </thead>
            <tbody>
              {terminais.map((t) => (
                <tr key={t.id}>
                  <td>
                    <Corte texto={t.nome} forte />
                  </td>
                  <td class="mono">{t.ip}</td>
                  <td>
                    <Corte texto={t.usuario ?? '—'} />
                  </td>
                  <td
                    class={t.versao !== VERSAO ? 'alerta' : undefined}
                    title={t.versao !== VERSAO ? qualAtualizar(t.versao, VERSAO) : undefined}
                  >
                    {t.versao}
                    {t.versao !== VERSAO && ' ⚠'}
                  </td>
                  <td class="pequeno">{dataHoraBr(t.ultimo)}</td>
                  <td>
                    {t.ativo ? (
                      <span class="etiqueta pos">Conectado</span>
                    ) : (
                      <span class="etiqueta">Desconectado</span>
                    )}
                  </td>
                  <td>
                    {t.computador === null ? (
                      <span class="suave">—</span>
                    ) : (
                      <button
                        type="button"
                        class="btn mini"
                        disabled={e.ocupado}
                        title="Este computador já entrou neste servidor: sua vez é guardada mesmo com a rede sobrecarregada."
                        onClick={() => t.computador !== null && e.esquecerComputador(t.computador)}
                      >
                        Esquecer
                      </button>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </Tabela>
        ) : (
          <div class="vazio">Nenhum terminal conectou ainda.</div>
        )}
        <p class="pequeno suave">
          Um terminal deixa de contar alguns minutos depois que o programa é fechado nele. Este
          servidor está na versão {VERSAO}: um terminal de outra versão (⚠) só consulta até os dois
          ficarem na mesma. Os computadores conhecidos (onde alguém já entrou) têm sua vez guardada
          no servidor; esqueça um computador que não é mais da loja.
        </p>
      </div>
    </>
  );
}

/** Which computer a terminal of version `terminal` and its server of `servidor` should update. */
export function qualAtualizar(terminal: string, servidor: string): string {
  return compararVersoes(terminal, servidor) < 0
    ? `atualize o terminal para a versão ${servidor}`
    : `atualize o servidor para a versão ${terminal}`;
}

export function VistaTerminal({local, e}: {local: RedeLocal; e: EstadoTerminal}) {
  const {info, erro} = e;
  const outraVersao = info !== null && info.versao !== VERSAO;
  return (
    <div class="painel painel-estreito">
      <CaixaErro msg={erro} />
      <div class="painel-titulo">
        Este computador é um terminal
        {info && <span class="etiqueta pos">Conectado</span>}
        {!info && erro && <span class="etiqueta neg">Sem conexão</span>}
      </div>
      <dl class="pares">
        <dt>Servidor</dt>
        <dd class="mono">{local.servidor}</dd>
        {info && (
          <>
            <dt>Empresa</dt>
            <dd>{info.empresa}</dd>
          </>
        )}
        <dt>Versão</dt>
        <dd class={outraVersao ? 'alerta' : undefined}>
          terminal {VERSAO} · {info ? `servidor ${info.versao}` : 'servidor: versão desconhecida'}
          {outraVersao && ` · ${qualAtualizar(VERSAO, info.versao)}`}
        </dd>
      </dl>
      <p class="pequeno suave">
        Os dados e o backup ficam no servidor. Este computador só guarda o endereço dele.
      </p>
      <button type="button" class="btn perigo" onClick={() => e.setConfirmando(true)}>
        Trocar de servidor
      </button>
      {e.confirmando && (
        <Confirmacao
          titulo="Trocar de servidor"
          perigo
          botao="Desligar do servidor"
          focarVoltar
          texto="Este terminal sai do servidor atual e volta para a tela de escolha. Nenhum dado é apagado (eles estão no servidor)."
          aoFechar={() => e.setConfirmando(false)}
          aoConfirmar={e.confirmar}
        />
      )}
    </div>
  );
}

export function VistaSozinho({e}: {e: EstadoMudancaModo}) {
  return (
    <div class="painel painel-medio">
      <div class="painel-titulo">Este computador funciona sozinho</div>
      <p>
        Para usar o Zantu OS em mais computadores da loja com os mesmos dados, transforme este
        computador em <b>servidor</b>. Os dados atuais continuam aqui; os outros computadores
        instalam o mesmo pacote do Zantu OS e, ao abri-lo, escolhem <b>Terminal</b>.
      </p>
      <button type="button" class="btn primario" onClick={() => e.setConfirmando(true)}>
        Transformar em servidor da rede
      </button>
      {e.confirmando && (
        <Confirmacao
          titulo="Transformar em servidor"
          botao="Transformar"
          texto="Este computador passa a atender os terminais da loja. Ele precisa ficar ligado e com o programa aberto (pode ficar minimizado)."
          aoFechar={() => e.setConfirmando(false)}
          aoConfirmar={e.confirmar}
        />
      )}
    </div>
  );
}
