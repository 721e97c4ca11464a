import {useEffect, useMemo, useRef, useState} from 'preact/hooks';

import logo from '../../assets/logo.png';
import {CaixaErro} from '../../componentes';
import {vigiarCasa} from '../../componentes/casa';
import {imagemSegura} from '../../formatos';
import {ContextoPrincipal, type ValorPrincipal} from '../../ganchos/contextoPrincipal';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {ContextoGuarda, criarGuarda} from '../../ganchos/usarGuardado';
import {
  type Empresa,
  type Id,
  PRODUTO,
  type Sessao,
  cmd,
  empresaPadrao,
  nomePerfil,
  rede,
} from '../../ponte';
import type {IdTela} from '../tela';
import {TrocarSenha} from '../usuarios/TrocarSenha';
import {
  type Aviso,
  SEM_AVISO,
  avisoBackup,
  avisoMostrado,
  avisoVersao,
  entradasVisiveis,
  telaDesenhada,
} from './navegacao';
import {PAGINAS} from './paginas';
import './principal.css';

export const PING_MS = 60_000;

export interface PropsTelaPrincipal {
  sessao: Sessao;
  terminal: boolean;
  /** Logged out: the root shows the login screen. */
  aoSair: () => void;
  aoMudarSessao: (s: Sessao) => void;
  /** Entered with a password longer than today's bound: the shell opens asking for a new one. */
  senhaLonga?: boolean;
}

/** The logged-in program: the sidebar of the profile, the banner and one screen at a time. */
export function TelaPrincipal({
  sessao,
  terminal,
  aoSair,
  aoMudarSessao,
  senhaLonga = false,
}: PropsTelaPrincipal) {
  const [empresaSalva, setEmpresaSalva] = useState<Empresa | null>(null);
  const [atual, setAtual] = useState<string>('inicio');
  const [trocarSenha, setTrocarSenha] = useState(senhaLonga);
  const [osAberta, setOsAberta] = useState<Id | null>(null);
  const [fechado, setFechado] = useState(0);
  const conteudo = useRef<HTMLElement>(null);
  const chegadas = useRef(0);
  // What screens keep while the clerk looks elsewhere lives as long as this shell.
  const guarda = useMemo(criarGuarda, []);
  // When auth_sair fails the user stays in the shell (on a terminal whose server is down the
  // overlay opens).
  const saida = usarAcao(async (c) => {
    await c.sair();
    aoSair();
  });

  // A failure does not block the shell: the company defaults stand in and the error box explains.
  const cargaEmpresa = usarCarga(() => cmd.empresaObter(), [], {falha: 'mostrar'});
  const padrao = useMemo(empresaPadrao, []);
  const empresa = empresaSalva ?? cargaEmpresa.dados ?? (cargaEmpresa.carregando ? null : padrao);
  // The two banners' answers, each numbered as it arrives; their failures are silent.
  const avisoDoBackup = usarCarga(
    () =>
      sessao.perfil === 'administrador'
        ? cmd.backupInfo().then(
            (info): Aviso => ({
              texto: avisoBackup(info, Date.now(), terminal),
              ordem: ++chegadas.current,
            }),
          )
        : Promise.resolve(SEM_AVISO),
    [sessao.perfil, terminal],
    {falha: 'manter'},
  );
  const avisoDaVersao = usarCarga(
    () =>
      terminal
        ? rede
            .infoServidor()
            .then((info): Aviso => ({texto: avisoVersao(info.versao), ordem: ++chegadas.current}))
        : Promise.resolve(SEM_AVISO),
    [terminal],
    {falha: 'manter'},
  );
  const aviso = avisoMostrado([avisoDoBackup.dados, avisoDaVersao.dados], fechado);

  useEffect(() => {
    if (!terminal) return;
    const ping = setInterval(() => cmd.ping().catch(() => undefined), PING_MS);
    return () => clearInterval(ping);
  }, [terminal]);

  const irPara = (tela: IdTela) => {
    if (tela === 'os') setOsAberta(null);
    setAtual(tela);
  };

  const valor = useMemo<ValorPrincipal | null>(
    () =>
      empresa && {
        empresa,
        mudarEmpresa: setEmpresaSalva,
        sessao,
        mudarSessao: aoMudarSessao,
        osAberta,
        abrirOs: (id) => {
          setOsAberta(id);
          setAtual('os');
          conteudo.current?.scrollTo({top: 0});
        },
        terminal,
      },
    [empresa, sessao, aoMudarSessao, osAberta, terminal],
  );
  // No action leaves the keyboard on the page's body: the screen's home field takes it.
  const desenhado = !!valor && !!empresa;
  useEffect(() => (conteudo.current ? vigiarCasa(conteudo.current) : undefined), [desenhado]);
  if (!valor || !empresa) return null;

  const desenhada = telaDesenhada(atual, sessao.perfil);
  const Tela = PAGINAS[desenhada];
  const sair = () => void saida.rodar();
  const logoEmpresa = imagemSegura(empresa.logo);

  return (
    <ContextoPrincipal.Provider value={valor}>
      <ContextoGuarda.Provider value={guarda}>
        <div class="principal">
          <aside class="lateral">
            <div class="marca">
              <img src={logo} alt="" width={150} />
              <div class="marca-nome">{PRODUTO}</div>
              <div class="marca-sub">Ordens de serviço</div>
            </div>
            <nav class="menu" aria-label="Navegação">
              {entradasVisiveis(sessao.perfil).map((e) => (
                <div key={e.id}>
                  {e.grupo && <div class="menu-grupo">{e.grupo}</div>}
                  <button
                    type="button"
                    class={e.id === desenhada ? 'menu-item ativo' : 'menu-item'}
                    aria-current={e.id === desenhada ? 'page' : undefined}
                    onClick={() => irPara(e.id)}
                  >
                    <span class="menu-icone" aria-hidden="true">
                      {e.icone}
                    </span>
                    {e.nome}
                  </button>
                </div>
              ))}
            </nav>
            <div class="lateral-rodape">
              {logoEmpresa && <img class="lateral-logo" src={logoEmpresa} alt="" />}
              <div class="lateral-empresa">{empresa.nome_fantasia || 'Empresa não cadastrada'}</div>
              <div class="lateral-usuario">
                {sessao.nome} · <span class="lateral-perfil">{nomePerfil(sessao.perfil)}</span>
              </div>
              <div class="lateral-acoes">
                <button type="button" onClick={() => setTrocarSenha(true)}>
                  Trocar senha
                </button>
                <button type="button" onClick={sair}>
                  Sair
                </button>
              </div>
            </div>
          </aside>
          <main class="conteudo" ref={conteudo}>
            <CaixaErro
              msg={
                cargaEmpresa.erro &&
                `Não foi possível ler os dados da empresa: ${cargaEmpresa.erro}`
              }
            />
            {aviso.texto && desenhada !== 'backup' && (
              <div class="aviso linha" role="status">
                <span class="espaco">{aviso.texto}</span>
                {!terminal && (
                  <button type="button" class="btn mini" onClick={() => irPara('backup')}>
                    Ver backup
                  </button>
                )}
                <button
                  type="button"
                  class="btn mini"
                  title="Esconder até abrir o programa de novo"
                  onClick={() => setFechado(aviso.ordem)}
                >
                  ×
                </button>
              </div>
            )}
            <Tela irPara={irPara} />
          </main>
          {trocarSenha && (
            <TrocarSenha aoFechar={() => setTrocarSenha(false)} senhaLonga={senhaLonga} />
          )}
        </div>
      </ContextoGuarda.Provider>
    </ContextoPrincipal.Provider>
  );
}
