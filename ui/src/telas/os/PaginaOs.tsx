import {useState} from 'preact/hooks';

import {Abas, CaixaErro, CampoBusca, SelectNome} from '../../componentes';
import {TabelaOs} from '../../componentes/os';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarFoco} from '../../ganchos/usarFoco';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Id, cmd, maximos} from '../../ponte';
import {DialogoNovaOs} from './DialogoNovaOs';
import {FILTRO_INICIAL, type FiltroPagina} from './quadro';
import {QuadroOs} from './QuadroOs';
import './os.css';

export type Visao = 'lista' | 'quadro';
export const CHAVE_VISAO = 'zevuruz-visao-os';
const VISOES = [
  {id: 'lista', rotulo: 'Lista'},
  {id: 'quadro', rotulo: 'Quadro'},
] as const;

function lerVisao(): Visao {
  try {
    return localStorage.getItem(CHAVE_VISAO) === 'quadro' ? 'quadro' : 'lista';
  } catch {
    return 'lista';
  }
}

function gravarVisao(v: Visao): void {
  try {
    localStorage.setItem(CHAVE_VISAO, v);
  } catch {
    // Without storage the view just is not remembered.
  }
}

const idOuNulo = (v: string): Id | null => (v ? Number(v) : null);

/** Every service order: a filtered table or the status board. */
export function PaginaOs() {
  const {abrirOs} = usarPrincipal();
  const [visao, setVisao] = useState<Visao>(lerVisao);
  const [filtro, setFiltro] = useState<FiltroPagina>(FILTRO_INICIAL);
  const [novaOs, setNovaOs] = useState(false);
  const status = usarCarga(() => cmd.statusOs(), [], {falha: 'vazia'}).dados ?? [];
  const usuarios = usarCarga(() => cmd.usuariosAtivos(), [], {falha: 'vazia'}).dados ?? [];
  const linhas = usarCarga(() => cmd.osListar(filtro), [filtro], {falha: 'mostrar'});
  const mudar = (parte: Partial<FiltroPagina>) => setFiltro((f) => ({...f, ...parte}));
  const trocarVisao = (v: Visao) => {
    setVisao(v);
    gravarVisao(v);
  };
  const lista = visao === 'lista';
  // The page opens with the search focused, also when it replaces another screen.
  const filtros = usarFoco<HTMLDivElement>();

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Ordens de serviço</h1>
          <div class="suave">Busque por número, cliente, telefone, IMEI ou modelo.</div>
        </div>
        <div class="topo-acoes">
          <Abas opcoes={VISOES} valor={visao} aoMudar={trocarVisao} rotulo="Visão" />
          <button type="button" class="btn primario" onClick={() => setNovaOs(true)}>
            + Nova OS
          </button>
        </div>
      </div>
      <CaixaErro msg={linhas.erro} />
      <div class="filtros-os" ref={filtros}>
        <CampoBusca
          maximo={maximos.FiltroOs.busca}
          valor={filtro.busca}
          aoMudar={(busca) => mudar({busca})}
          placeholder="Nº, cliente, telefone, IMEI..."
          autoFocus
        />
        {lista && (
          <select
            aria-label="Status"
            class="filtro-status"
            title={status.find((s) => s.id === filtro.status_id)?.nome ?? 'Todos os status'}
            value={filtro.status_id ?? ''}
            onChange={(e) => mudar({status_id: idOuNulo(e.currentTarget.value)})}
          >
            <option value="">Todos os status</option>
            {status.map((s) => (
              <option key={s.id} value={s.id ?? ''}>
                {s.nome}
              </option>
            ))}
          </select>
        )}
        <SelectNome
          aria-label="Técnico"
          escolhido={usuarios.find((u) => u.id === filtro.tecnico_id)?.nome ?? 'Todos os técnicos'}
          value={filtro.tecnico_id ?? ''}
          onChange={(e) => mudar({tecnico_id: idOuNulo(e.currentTarget.value)})}
        >
          <option value="">Todos os técnicos</option>
          {usuarios.map((u) => (
            <option key={u.id} value={u.id}>
              {u.nome}
            </option>
          ))}
        </SelectNome>
        {lista && (
          <>
            <input
              type="date"
              title="Abertas a partir de"
              value={filtro.inicio ?? ''}
              onChange={(e) => mudar({inicio: e.currentTarget.value || null})}
            />
            <input
              type="date"
              title="Abertas até"
              value={filtro.fim ?? ''}
              onChange={(e) => mudar({fim: e.currentTarget.value || null})}
            />
            <label class="linha marcar">
              <input
                type="checkbox"
                checked={filtro.abertas}
                onChange={(e) => mudar({abertas: e.currentTarget.checked})}
              />
              Só em andamento
            </label>
          </>
        )}
      </div>
      {lista && filtro.abertas && linhas.dados?.length === 0 ? (
        // Nothing in progress matched: the delivered and closed ones may, behind the filter.
        <div class="painel vazio">
          <p>Nenhuma OS em andamento encontrada.</p>
          <p class="suave">
            As entregues e canceladas ficam de fora enquanto "Só em andamento" está marcado.
          </p>
          <button type="button" class="btn" onClick={() => mudar({abertas: false})}>
            Buscar também nas encerradas
          </button>
        </div>
      ) : lista ? (
        <TabelaOs lista={linhas.dados ?? (linhas.carregando ? null : [])} />
      ) : (
        <QuadroOs filtro={filtro} status={status} aoMudar={linhas.recarregar} />
      )}
      {novaOs && (
        <DialogoNovaOs
          aoFechar={() => setNovaOs(false)}
          aoCriar={(id) => {
            setNovaOs(false);
            abrirOs(id);
          }}
        />
      )}
    </div>
  );
}
