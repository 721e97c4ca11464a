import {useEffect, useState} from 'preact/hooks';

import {CaixaErro, CaixaOk, Campo, CampoInteiro, Confirmacao, Corte} from '../../componentes';
import {dataHoraBr} from '../../formatos';
import {usarCarga} from '../../ganchos/usarCarga';
import {usarMontado} from '../../ganchos/usarMontado';
import {
  type InfoServidor,
  type RedeLocal,
  type TerminalLinha,
  VERSAO,
  cmd,
  mensagemErro,
  plugins,
  rede,
} from '../../ponte';
import type {PropsTela} from '../principal/navegacao';
import {recomecar} from '../recomecar';

/** How often the server's terminal list is asked again. */
export const REFRESCO_TERMINAIS_MS = 15_000;

export function TelaRede(_: PropsTela) {
  const carga = usarCarga(() => rede.local(), [], {falha: 'mostrar'});
  const local = carga.dados;
  if (!local) return <CaixaErro msg={carga.erro} />;
  return (
    <div>
      <div class="topo">
        <div>
          <h1>Rede</h1>
          <div class="suave">Vários computadores da loja usando os mesmos dados.</div>
        </div>
      </div>
      {local.modo === 'terminal' ? (
        <PainelTerminal local={local} />
      ) : local.modo === 'servidor' ? (
        <PainelServidor local={local} />
      ) : (
        <PainelSozinho />
      )}
    </div>
  );
}

function PainelServidor({local}: {local: RedeLocal}) {
  const [terminais, setTerminais] = useState<TerminalLinha[] | null>(null);
  const [porta, setPorta] = useState(local.porta);
  const [autostart, setAutostart] = useState<boolean | null>(null);
  const [erro, setErro] = useState('');
  const [sucesso, setSucesso] = useState('');
  const montado = usarMontado();

  const lerAutostart = () =>
    plugins.iniciarComSistemaAtivo().then(
      (v) => montado.current && setAutostart(v === true),
      () => montado.current && setAutostart(false),
    );

  useEffect(() => {
    const carregar = () =>
      rede.terminais().then(
        (t) => montado.current && setTerminais(t),
        (e) => montado.current && setErro(mensagemErro(e)),
      );
    void carregar();
    void lerAutostart();
    const timer = setInterval(carregar, REFRESCO_TERMINAIS_MS);
    return () => clearInterval(timer);
  }, []);

  const acao = async (rodar: () => Promise<unknown>, texto: string) => {
    setErro('');
    setSucesso('');
    try {
      await rodar();
      if (montado.current) setSucesso(texto);
    } catch (e) {
      if (montado.current) setErro(mensagemErro(e));
    }
  };

  const mudarAutostart = (ligar: boolean) =>
    acao(
      async () => {
        try {
          await (ligar ? plugins.iniciarComSistemaLigar() : plugins.iniciarComSistemaDesligar());
        } finally {
          await lerAutostart();
        }
      },
      ligar
        ? 'O Zantu OS vai abrir sozinho (minimizado) quando a sessão iniciar.'
        : 'Não abre mais com a sessão.',
    );

  const emUso = (terminais ?? []).filter((t) => t.ativo).length;
  return (
    <>
      <CaixaErro msg={erro} />
      <CaixaOk msg={sucesso} />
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
          <div class="endereco-servidor mono" data-testid="endereco-servidor">
            {local.ip ?? '?'}:{local.porta}
          </div>
          <p class="pequeno suave">
            Mantenha este computador ligado e o programa aberto. Fechar a janela só esconde o
            programa no ícone ao lado do relógio; para sair de vez, use o botão direito no ícone ›
            Sair.
          </p>
          <label class="linha marcar">
            <input
              type="checkbox"
              checked={autostart === true}
              disabled={autostart === null}
              onChange={(e) => void mudarAutostart(e.currentTarget.checked)}
            />
            Abrir o Zantu OS ao iniciar a sessão (minimizado)
          </label>
          <button
            type="button"
            class="btn"
            onClick={() => void acao(() => rede.firewall(), 'Firewall liberado para a rede local.')}
          >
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
            <CampoInteiro valor={porta} aoMudar={setPorta} min={1024} />
          </Campo>
          <button
            type="button"
            class="btn salvar-porta"
            disabled={porta === local.porta}
            onClick={() =>
              void acao(
                () => rede.definirPorta(porta),
                'Porta salva. Feche o programa (ícone › Sair) e abra de novo, e libere o Firewall outra vez.',
              )
            }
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
          <table class="tabela" aria-label="Terminais">
            <thead>
              <tr>
                <th>Computador</th>
                <th>IP</th>
                <th>Usuário</th>
                <th>Versão</th>
                <th>Último contato</th>
                <th>Situação</th>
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
                  <td class={t.versao !== VERSAO ? 'alerta' : undefined}>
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
                </tr>
              ))}
            </tbody>
          </table>
        ) : (
          <div class="vazio">Nenhum terminal conectou ainda.</div>
        )}
        <p class="pequeno suave">
          Um terminal deixa de contar alguns minutos depois que o programa é fechado nele.
        </p>
      </div>
    </>
  );
}

function PainelTerminal({local}: {local: RedeLocal}) {
  const [info, setInfo] = useState<InfoServidor | null>(null);
  const [erro, setErro] = useState('');
  const [sair, setSair] = useState(false);
  const montado = usarMontado();

  useEffect(() => {
    rede.infoServidor().then(
      (i) => montado.current && setInfo(i),
      (e) => montado.current && setErro(mensagemErro(e)),
    );
  }, []);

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
          terminal {VERSAO} · servidor {info?.versao ?? '?'}
          {outraVersao && ' · atualize para a mesma versão'}
        </dd>
      </dl>
      <p class="pequeno suave">
        Os dados e o backup ficam no servidor. Este computador só guarda o endereço dele.
      </p>
      <button type="button" class="btn perigo" onClick={() => setSair(true)}>
        Trocar de servidor
      </button>
      {sair && (
        <Confirmacao
          titulo="Trocar de servidor"
          perigo
          botao="Desligar do servidor"
          texto="Este terminal sai do servidor atual e volta para a tela de escolha. Nenhum dado é apagado (eles estão no servidor)."
          aoFechar={() => setSair(false)}
          aoConfirmar={async () => {
            await cmd.sair().catch(() => undefined);
            await rede.desconectar();
            await recomecar();
          }}
        />
      )}
    </div>
  );
}

function PainelSozinho() {
  const [confirmar, setConfirmar] = useState(false);
  return (
    <div class="painel painel-medio">
      <div class="painel-titulo">Este computador funciona sozinho</div>
      <p>
        Para usar o Zantu OS em mais computadores da loja com os mesmos dados, transforme este
        computador em <b>servidor</b>. Os dados atuais continuam aqui; os outros computadores
        instalam o programa como <b>terminal</b>.
      </p>
      <button type="button" class="btn primario" onClick={() => setConfirmar(true)}>
        Transformar em servidor da rede
      </button>
      {confirmar && (
        <Confirmacao
          titulo="Transformar em servidor"
          botao="Transformar"
          texto="Este computador passa a atender os terminais da loja. Ele precisa ficar ligado e com o programa aberto (pode ficar minimizado)."
          aoFechar={() => setConfirmar(false)}
          aoConfirmar={async () => {
            await cmd.definirModo('servidor');
            await recomecar();
          }}
        />
      )}
    </div>
  );
}
