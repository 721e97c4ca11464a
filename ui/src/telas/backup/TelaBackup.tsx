import {useState} from 'preact/hooks';

import {CaixaErro, CaixaOk, Corte, Tabela} from '../../componentes';
import {dataHoraBr, tamanhoArquivo} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarAcao, usarAcoes} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type BackupInfo, cmd, mensagemErro, plugins} from '../../ponte';
import type {PropsTela} from '../tela';
import {ConfirmarRestauracao} from './ConfirmarRestauracao';
import {escolherBackup, escolherPastaExtra, pastaDosBackups} from './escolherBackup';

/** How many backups the core keeps, as the screen tells it. */
export const BACKUPS_GUARDADOS = 15;

export function TelaBackup(_: PropsTela) {
  const {terminal} = usarPrincipal();
  const carga = usarCarga(() => cmd.backupInfo(), [], {falha: 'mostrar'});
  const [sucesso, setSucesso] = useState('');
  const [restaurar, setRestaurar] = useState<string | null>(null);
  const [erroAcao, setErroAcao] = useState('');

  const comecar = () => {
    setErroAcao('');
    setSucesso('');
  };
  const fazer = usarAcao(async (c) => {
    comecar();
    try {
      const novo = await c.backupFazer();
      setSucesso(`Backup feito: ${novo.nome} (${tamanhoArquivo(novo.tamanho)}).`);
    } catch (e) {
      setErroAcao(mensagemErro(e));
    } finally {
      carga.recarregar();
    }
  });
  const tentar = async (acao: () => Promise<void>) => {
    comecar();
    try {
      await acao();
    } catch (e) {
      setErroAcao(mensagemErro(e));
    }
  };

  const pastaExtra = usarAcoes(async (c, pasta: string | null) => {
    comecar();
    try {
      await c.backupPastaExtra(pasta);
      if (pasta) {
        setSucesso('Pasta extra definida. Os próximos backups também serão copiados para lá.');
      }
      carga.recarregar();
    } catch (e) {
      setErroAcao(mensagemErro(e));
    }
  });
  const escolherPasta = () =>
    tentar(async () => {
      const pasta = await escolherPastaExtra();
      if (pasta) await pastaExtra.rodar('definir', pasta);
    });
  const removerPasta = () => void pastaExtra.rodar('remover', null);
  const info = carga.dados;
  if (!info) return <CaixaErro msg={carga.erro} />;
  const restaurarArquivo = () =>
    tentar(async () => {
      const arquivo = await escolherBackup(pastaDosBackups(info));
      if (arquivo) setRestaurar(arquivo);
    });
  return (
    <div>
      <div class="topo">
        <div>
          <h1>Backup</h1>
          <div class="suave">
            Cópia de segurança do banco, das fotos e da chave das senhas dos aparelhos.
          </div>
        </div>
        <div class="topo-acoes">
          {!terminal && (
            <button type="button" class="btn" onClick={restaurarArquivo}>
              Restaurar de um arquivo...
            </button>
          )}
          <button
            type="button"
            class="btn primario"
            disabled={fazer.rodando}
            onClick={() => void fazer.rodar()}
          >
            {fazer.rodando ? 'Fazendo backup...' : 'Fazer backup agora'}
          </button>
        </div>
      </div>
      <CaixaErro msg={erroAcao || carga.erro} />
      <CaixaOk msg={sucesso} />
      <ConteudoBackup
        info={info}
        terminal={terminal}
        aoEscolherPasta={escolherPasta}
        aoRemoverPasta={removerPasta}
        aoRestaurar={setRestaurar}
      />
      {restaurar && (
        <ConfirmarRestauracao arquivo={restaurar} aoFechar={() => setRestaurar(null)} />
      )}
    </div>
  );
}

interface PropsConteudoBackup {
  info: BackupInfo;
  terminal: boolean;
  aoEscolherPasta: () => void;
  aoRemoverPasta: () => void;
  aoRestaurar: (caminho: string) => void;
}

export function ConteudoBackup({
  info,
  terminal,
  aoEscolherPasta,
  aoRemoverPasta,
  aoRestaurar,
}: PropsConteudoBackup) {
  const abrirPasta = () => {
    const alvo = info.arquivos[0]?.caminho ?? info.pasta;
    plugins.revelarNaPasta(alvo).catch(() => undefined);
  };
  return (
    <>
      {terminal && (
        <div class="aviso">
          Este computador é um terminal: os backups são feitos no computador <b>servidor</b> e ficam
          nele. A lista abaixo é a do servidor; pasta extra e restauração, só no computador
          servidor.
        </div>
      )}
      <CaixaErro msg={info.ultimo_erro && `Último backup com problema: ${info.ultimo_erro}`} />
      <div class="grade g2">
        <div class="painel">
          <div class="painel-titulo">Automático</div>
          <p>
            Último backup: <b>{info.ultimo ? dataHoraBr(info.ultimo) : 'nenhum ainda'}</b>
          </p>
          <p class="pequeno suave">
            O programa faz um backup por dia (ao abrir) e outro sempre que é fechado. Ficam os{' '}
            {BACKUPS_GUARDADOS} mais recentes, os mais antigos são apagados.
          </p>
          <div class="linha">
            <span class="suave">{terminal ? 'Pasta no servidor' : 'Pasta'}</span>
            <span class="pequeno mono quebra">{info.pasta}</span>
            {!terminal && (
              <>
                <span class="espaco" />
                <button type="button" class="btn mini" onClick={abrirPasta}>
                  Abrir
                </button>
              </>
            )}
          </div>
        </div>
        <div class="painel">
          <div class="painel-titulo">Cópia extra</div>
          {terminal ? (
            <CopiaExtraServidor pasta={info.pasta_extra} />
          ) : (
            <>
              <p class="pequeno suave">
                Se o computador quebrar ou for roubado, o backup que está nele vai junto. Escolha
                uma pasta fora dele: um pendrive ou uma pasta sincronizada do OneDrive ou Google
                Drive. Cada backup novo é copiado para lá.
              </p>
              {info.pasta_extra ? (
                <div class="linha">
                  <span class="pequeno mono quebra">{info.pasta_extra}</span>
                  <span class="espaco" />
                  <button type="button" class="btn mini" onClick={aoEscolherPasta}>
                    Trocar
                  </button>
                  <button type="button" class="btn mini perigo" onClick={aoRemoverPasta}>
                    Remover
                  </button>
                </div>
              ) : (
                <>
                  <div class="aviso">Nenhuma cópia extra configurada.</div>
                  <button type="button" class="btn" onClick={aoEscolherPasta}>
                    Escolher pasta...
                  </button>
                </>
              )}
            </>
          )}
        </div>
      </div>
      <div class="painel">
        {info.arquivos.length === 0 ? (
          <div class="vazio">Nenhum backup ainda. Clique em "Fazer backup agora".</div>
        ) : (
          <Tabela class="tabela" aria-label="Backups">
            <thead>
              <tr>
                <th>Data</th>
                <th>Arquivo</th>
                <th class="direita">Tamanho</th>
                {!terminal && <th />}
              </tr>
            </thead>
            <tbody>
              {info.arquivos.map((a) => (
                <tr key={a.caminho}>
                  <td>{dataHoraBr(a.criado_em)}</td>
                  <td class="pequeno mono">
                    <Corte texto={a.nome} />
                  </td>
                  <td class="direita">{tamanhoArquivo(a.tamanho)}</td>
                  {!terminal && (
                    <td class="direita">
                      <button type="button" class="btn mini" onClick={() => aoRestaurar(a.caminho)}>
                        Restaurar
                      </button>
                    </td>
                  )}
                </tr>
              ))}
            </tbody>
          </Tabela>
        )}
      </div>
    </>
  );
}

/** A terminal sees the server's extra folder and cannot change it. */
function CopiaExtraServidor({pasta}: {pasta: string | null}) {
  if (!pasta) {
    return (
      <p class="pequeno suave">
        O servidor não tem cópia extra configurada. Ela é escolhida no próprio computador servidor.
      </p>
    );
  }
  return (
    <>
      <p class="pequeno suave">
        Cada backup novo do servidor é copiado também para esta pasta dele:
      </p>
      <div class="pequeno mono quebra">{pasta}</div>
    </>
  );
}
