// Every building block on one page, wired to visible outputs, for the browser tests.
import {render} from 'preact';
import {useState} from 'preact/hooks';

import {
  CaixaErro,
  Campo,
  CampoBusca,
  CampoDinheiro,
  CampoInteiro,
  Confirmacao,
  DialogoFormulario,
  Modal,
} from '../src/componentes';
import {
  DialogoImpressaoOs,
  type IdDocumentoOs,
  documentoPadrao,
  documentosOs,
} from '../src/componentes/impressao';
import {
  DialogoWhatsapp,
  type IdModeloWhatsapp,
  modeloPadrao,
  modelosWhatsapp,
} from '../src/componentes/whatsapp';
import '../src/estilo.css';
import {reduzirFoto, reduzirLogo} from '../src/formatos';
import {usarAcao} from '../src/ganchos/usarAcao';
import {usarCarga} from '../src/ganchos/usarCarga';
import {ContextoPrincipal} from '../src/ganchos/contextoPrincipal';
import {VistaDetalheOs} from '../src/telas/os/detalhe/VistaDetalheOs';
import {copiaEdicao} from '../src/telas/os/detalhe/regras';
import type {EstadoDetalheOs, IdAba} from '../src/telas/os/detalhe/usarDetalheOs';
import {
  type Empresa,
  type OsDetalhe,
  type Perfil,
  cmd,
  executar,
  invocar,
  maximosComandos,
} from '../src/ponte';

declare global {
  interface Window {
    vitrine: Record<string, unknown>;
  }
}
window.vitrine = {cmd, executar, invocar, reduzirFoto, reduzirLogo};

const esperar = (ms: number) => new Promise((r) => setTimeout(r, ms));

function Dialogos() {
  const [primeiro, setPrimeiro] = useState(false);
  const [segundo, setSegundo] = useState(false);
  const [fechados, setFechados] = useState<string[]>([]);
  const fechar = (qual: string, f: (v: boolean) => void) => () => {
    f(false);
    setFechados((l) => [...l, qual]);
  };
  return (
    <section class="painel">
      <div class="painel-titulo">Modal</div>
      <button class="btn" onClick={() => setPrimeiro(true)}>
        Abrir diálogo
      </button>
      <span class="suave" data-testid="fechados">
        {fechados.join(',')}
      </span>
      {primeiro && (
        <Modal
          titulo="Primeiro diálogo"
          aoFechar={fechar('primeiro', setPrimeiro)}
          rodape={<button class="btn">Botão do rodapé</button>}
        >
          <p>Conteúdo do primeiro.</p>
          <button class="btn" onClick={() => setSegundo(true)}>
            Abrir outro
          </button>
          {segundo && (
            <Modal titulo="Segundo diálogo" largo aoFechar={fechar('segundo', setSegundo)}>
              <p>Conteúdo do segundo.</p>
            </Modal>
          )}
        </Modal>
      )}
    </section>
  );
}

function Confirmar() {
  const [aberta, setAberta] = useState(false);
  const [falhar, setFalhar] = useState(true);
  const [feitos, setFeitos] = useState(0);
  return (
    <section class="painel">
      <div class="painel-titulo">Confirmacao</div>
      <label class="linha">
        <input
          type="checkbox"
          checked={falhar}
          onChange={(e) => setFalhar(e.currentTarget.checked)}
        />
        Falhar ao confirmar
      </label>
      <button class="btn perigo" onClick={() => setAberta(true)}>
        Excluir cliente
      </button>
      <span data-testid="confirmados">{feitos}</span>
      {aberta && (
        <Confirmacao
          titulo="Excluir cliente"
          texto="O cliente sai da lista. Continuar?"
          botao="Excluir"
          perigo
          aoFechar={() => setAberta(false)}
          aoConfirmar={async () => {
            await esperar(400);
            if (falhar) throw 'Cliente tem ordens de serviço.';
            setFeitos((n) => n + 1);
          }}
        />
      )}
    </section>
  );
}

function Formulario() {
  const [aberto, setAberto] = useState(false);
  const [descricao, setDescricao] = useState('');
  const [pronto, setPronto] = useState(true);
  const [envios, setEnvios] = useState<string[]>([]);
  const lancar = usarAcao(async () => {
    if (!descricao.trim()) throw 'Informe a descrição.';
    setEnvios((l) => [...l, descricao]);
    setAberto(false);
  });
  return (
    <section class="painel">
      <div class="painel-titulo">DialogoFormulario</div>
      <button class="btn" onClick={() => setAberto(true)}>
        Abrir formulário
      </button>
      <span data-testid="lancados">{envios.join(',')}</span>
      {aberto && (
        <DialogoFormulario
          titulo="Lançar suprimento"
          largo
          acao={lancar}
          rotulo="Lançar"
          desativado={!pronto}
          nota={<span class="nota-rodape">Nota do rodapé.</span>}
          acoes={
            <button type="button" class="btn">
              Outra ação
            </button>
          }
          excluir={{titulo: 'Excluir suprimento', texto: 'Excluir?', aoExcluir: async () => {}}}
          aoFechar={() => setAberto(false)}
        >
          <Campo rotulo="Descrição">
            <input
              value={descricao}
              autoFocus
              onInput={(e) => setDescricao(e.currentTarget.value)}
            />
          </Campo>
          <label class="linha marcar">
            <input
              type="checkbox"
              checked={pronto}
              onChange={(e) => setPronto(e.currentTarget.checked)}
            />
            Pronto para lançar
          </label>
        </DialogoFormulario>
      )}
    </section>
  );
}

function Campos() {
  const [dinheiro, setDinheiro] = useState(0);
  const [inteiro, setInteiro] = useState(3);
  const [negativo, setNegativo] = useState(0);
  const [busca, setBusca] = useState('');
  const [relatos, setRelatos] = useState<string[]>([]);
  const [envios, setEnvios] = useState(0);
  const relatar = (r: string) => setRelatos((l) => [...l, r]);
  return (
    <section class="painel">
      <div class="painel-titulo">Campos</div>
      <div class="grade g3">
        <Campo rotulo="Valor" dica="Em reais">
          <CampoDinheiro valor={dinheiro} aoMudar={setDinheiro} />
        </Campo>
        <Campo rotulo="Quantidade">
          <CampoInteiro valor={inteiro} aoMudar={setInteiro} min={1} />
        </Campo>
        <Campo rotulo="Ajuste" classe="invalido" dica="Informe o ajuste.">
          <CampoInteiro valor={negativo} aoMudar={setNegativo} negativo />
        </Campo>
        <Campo rotulo="Desligado">
          <CampoDinheiro valor={1990} aoMudar={() => undefined} disabled />
        </Campo>
      </div>
      <p>
        Valor: <span data-testid="valor-dinheiro">{dinheiro}</span> · Quantidade:{' '}
        <span data-testid="valor-inteiro">{inteiro}</span> · Ajuste:{' '}
        <span data-testid="valor-negativo">{negativo}</span>
      </p>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          setEnvios((n) => n + 1);
        }}
      >
        <div class="linha">
          <CampoBusca
            maximo={maximosComandos.clientes_listar.busca}
            valor={busca}
            aoMudar={(t) => {
              setBusca(t);
              relatar(`mudar:${t}`);
            }}
            aoEnter={(t) => relatar(`enter:${t}`)}
          />
          <button class="btn" type="button" onClick={() => setBusca('')}>
            Limpar busca
          </button>
        </div>
      </form>
      <p>
        Relatos: <span data-testid="relatos">{relatos.join('|')}</span> · Envios:{' '}
        <span data-testid="envios">{envios}</span>
      </p>
    </section>
  );
}

function Ganchos() {
  const {rodar, rodando, erro} = usarAcao(async (_c, falhar: boolean) => {
    setPagamentos((n) => n + 1);
    await esperar(400);
    if (falhar) throw 'Forma de pagamento inativa.';
  });
  const [pagamentos, setPagamentos] = useState(0);
  const [atrasos, setAtrasos] = useState<number[]>([]);
  const carga = usarCarga(
    async () => {
      const atraso = atrasos[atrasos.length - 1] ?? 0;
      await esperar(atraso);
      if (atraso < 0) throw 'Falhou a busca.';
      return `resposta de ${atraso} ms`;
    },
    [atrasos],
    {falha: 'mostrar'},
  );
  return (
    <section class="painel">
      <div class="painel-titulo">Ganchos</div>
      <CaixaErro msg={erro} />
      <div class="linha">
        <button class="btn primario" disabled={rodando} onClick={() => rodar(false)}>
          Pagar
        </button>
        <button class="btn" disabled={rodando} onClick={() => rodar(true)}>
          Pagar com falha
        </button>
        <span data-testid="pagamentos">{pagamentos}</span>
      </div>
      <div class="linha" style={{marginTop: '12px'}}>
        <button class="btn" onClick={() => setAtrasos((l) => [...l, 600])}>
          Buscar devagar
        </button>
        <button class="btn" onClick={() => setAtrasos((l) => [...l, 50])}>
          Buscar depressa
        </button>
        <button class="btn" onClick={() => setAtrasos((l) => [...l, -1])}>
          Buscar com falha
        </button>
        <span data-testid="carga">
          {carga.carregando ? 'carregando' : carga.erro || carga.dados}
        </span>
      </div>
    </section>
  );
}

/**
 * The order named in the address as the core answers it: by `?os=`, its print and message dialogs;
 * by `?detalhe=`, the detail drawn in its states.
 */
function OsDoNucleo({id, detalhe}: {id: number; detalhe: boolean}) {
  const carga = usarCarga(
    () => Promise.all([cmd.os(id), cmd.empresaObter()]) as Promise<[OsDetalhe, Empresa]>,
    [id],
    {falha: 'mostrar'},
  );
  if (!carga.dados) return <CaixaErro msg={carga.erro} />;
  const [os, empresa] = carga.dados;
  const valor = {
    empresa,
    mudarEmpresa: () => undefined,
    sessao: {id: 1, login: 'admin', nome: 'Ana Admin', perfil: 'administrador' as const},
    mudarSessao: () => undefined,
    osAberta: os.id,
    abrirOs: () => undefined,
    terminal: false,
  };
  return (
    <ContextoPrincipal.Provider value={valor}>
      {detalhe ? <DetalheEmEstados os={os} /> : <ImpressaoEWhatsapp os={os} />}
    </ContextoPrincipal.Provider>
  );
}

function ImpressaoEWhatsapp({os}: {os: OsDetalhe}) {
  const [doc, setDoc] = useState<IdDocumentoOs | null>(null);
  const [modelo, setModelo] = useState<IdModeloWhatsapp | null>(null);
  return (
    <>
      <section class="painel">
        <div class="painel-titulo">Impressão e WhatsApp</div>
        <div class="linha">
          <button class="btn" onClick={() => setDoc(documentoPadrao(os))}>
            Imprimir
          </button>
          {documentosOs.map((d) => (
            <button key={d.id} class="btn mini" onClick={() => setDoc(d.id)}>
              Imprimir {d.id}
            </button>
          ))}
        </div>
        <div class="linha" style={{marginTop: '12px'}}>
          <button class="btn" onClick={() => setModelo(modeloPadrao(os))}>
            WhatsApp
          </button>
          {modelosWhatsapp.map((m) => (
            <button key={m.id} class="btn mini" onClick={() => setModelo(m.id)}>
              WhatsApp {m.id}
            </button>
          ))}
        </div>
      </section>
      {doc && <DialogoImpressaoOs os={os} doc={doc} aoFechar={() => setDoc(null)} />}
      {modelo && <DialogoWhatsapp os={os} modelo={modelo} aoFechar={() => setModelo(null)} />}
    </>
  );
}

interface VarianteDetalhe {
  alterada?: boolean;
  erro?: string;
  ocupado?: boolean;
  ok?: string;
  recusando?: boolean;
  semStatus?: boolean;
  naoAbriu?: boolean;
}

/** The states the order detail is drawn in, each from the order as loaded. */
const ESTADOS_DETALHE = {
  aberta: {},
  alterada: {alterada: true},
  'com erro': {erro: 'Informe o laudo técnico.', ocupado: true},
  salva: {ok: 'Alterações salvas.'},
  recusando: {recusando: true},
  'sem status': {semStatus: true},
  'não abriu': {naoAbriu: true},
} satisfies Record<string, VarianteDetalhe>;
type NomeEstado = keyof typeof ESTADOS_DETALHE;

const nada = () => undefined;
const nadaAsync = () => Promise.resolve();

/** The detail's drawing part in a chosen state, for any profile; nothing it asks for is run. */
function DetalheEmEstados({os}: {os: OsDetalhe}) {
  const [nome, setNome] = useState<NomeEstado>('aberta');
  const [perfil, setPerfil] = useState<Perfil>('administrador');
  const [aba, setAba] = useState<IdAba>('entrada');
  const status = usarCarga(() => cmd.statusOs(), [], {falha: 'vazia'}).dados ?? [];
  const estado: VarianteDetalhe = ESTADOS_DETALHE[nome];
  const edicao = copiaEdicao(os);
  if (estado.alterada) edicao.defeito_relatado += ' (revisto na bancada)';
  const e: EstadoDetalheOs = {
    os: estado.naoAbriu ? null : os,
    edicao: estado.naoAbriu ? null : edicao,
    erroCarga: estado.naoAbriu ? 'OS não encontrada.' : '',
    statusLista: estado.semStatus ? [] : status,
    perfil,
    cargas: 1,
    erro: estado.erro ?? '',
    ok: estado.ok ?? '',
    ocupado: estado.ocupado ?? false,
    aba,
    impressao: null,
    zap: null,
    recusando: estado.recusando ?? false,
    garantia: false,
    setEdicao: nada,
    setAba,
    setImpressao: nada,
    setZap: nada,
    setGarantia: nada,
    acoes: {
      salvarTecnico: nada,
      removerTecnico: nada,
      salvarItem: () => Promise.resolve(''),
      excluirItem: nadaAsync,
      lancarPagamento: () => Promise.resolve(false),
      excluirPagamento: nada,
    },
    senha: null,
    verSenha: nada,
    mudarStatus: nadaAsync,
    irPara: nada,
    aprovar: nada,
    abrirRecusa: nada,
    fecharRecusa: () => setNome('aberta'),
    recusar: nadaAsync,
    salvar: nada,
    garantiaCriada: nada,
  };
  return (
    <section class="painel">
      <div class="painel-titulo">Detalhe da OS</div>
      <div class="linha" style={{flexWrap: 'wrap', marginBottom: '16px'}}>
        {(Object.keys(ESTADOS_DETALHE) as NomeEstado[]).map((n) => (
          <button
            key={n}
            class={n === nome ? 'btn mini primario' : 'btn mini'}
            aria-pressed={n === nome}
            onClick={() => setNome(n)}
          >
            Detalhe {n}
          </button>
        ))}
        <select
          aria-label="Perfil do detalhe"
          style={{width: 'auto'}}
          value={perfil}
          onChange={(ev) => setPerfil(ev.currentTarget.value as Perfil)}
        >
          <option value="administrador">administrador</option>
          <option value="atendente">atendente</option>
          <option value="tecnico">tecnico</option>
        </select>
      </div>
      <VistaDetalheOs e={e} aoVoltar={nada} />
    </section>
  );
}

function Vitrine() {
  const endereco = new URLSearchParams(location.search);
  const os = Number(endereco.get('os'));
  const detalhe = Number(endereco.get('detalhe'));
  return (
    <main style={{padding: '24px 28px', maxWidth: '1100px'}}>
      <h1 style={{marginBottom: '16px'}}>Blocos de construção</h1>
      <CaixaErro msg="Exemplo de caixa de erro." />
      <Dialogos />
      <Confirmar />
      <Formulario />
      <Campos />
      <Ganchos />
      {os > 0 && <OsDoNucleo id={os} detalhe={false} />}
      {detalhe > 0 && <OsDoNucleo id={detalhe} detalhe />}
    </main>
  );
}

render(<Vitrine />, document.getElementById('root')!);
