import {useState} from 'preact/hooks';

import {CaixaErro} from '../../componentes';
import {EtiquetaPrioridade} from '../../componentes/os';
import {corSegura, dataBr, numeroOs} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {usarMontado} from '../../ganchos/usarMontado';
import {type Id, type OsResumo, type StatusOs, cmd, escritaAvulsa, mensagemErro} from '../../ponte';
import {
  type FiltroPagina,
  colunasQuadro,
  corteEntregues,
  filtrosQuadro,
  horaMinuto,
  linhasQuadro,
} from './quadro';

export interface PropsQuadroOs {
  filtro: FiltroPagina;
  status: StatusOs[];
  /** A card changed status: the page reloads its own rows. */
  aoMudar: () => void;
}

function Cartao({os}: {os: OsResumo}) {
  const {abrirOs} = usarPrincipal();
  return (
    <div
      class={os.atrasada ? 'cartao-os atrasada' : 'cartao-os'}
      draggable
      role="button"
      tabIndex={0}
      aria-label={`OS ${numeroOs(os.numero)}`}
      onDragStart={(e) => {
        e.dataTransfer?.setData('text/plain', String(os.id));
        if (e.dataTransfer) e.dataTransfer.effectAllowed = 'move';
      }}
      onClick={() => abrirOs(os.id)}
      onKeyDown={(e) => {
        if (e.key === 'Enter') abrirOs(os.id);
      }}
    >
      <div class="linha">
        <b>{numeroOs(os.numero)}</b>
        <span class="espaco" />
        {os.prioridade !== 'normal' && <EtiquetaPrioridade prioridade={os.prioridade} />}
      </div>
      <div class="cartao-cliente">{os.cliente_nome}</div>
      <div class="pequeno suave">{os.equipamento}</div>
      {os.defeito_relatado && (
        <div class="pequeno cartao-defeito" title={os.defeito_relatado}>
          {os.defeito_relatado}
        </div>
      )}
      <div class="linha pequeno suave cartao-rodape">
        <span>{os.tecnicos || 'sem técnico'}</span>
        <span class="espaco" />
        {os.previsao_entrega && (
          <span class={os.atrasada ? 'atrasada' : ''}>
            {dataBr(os.previsao_entrega).slice(0, 5)}
          </span>
        )}
      </div>
    </div>
  );
}

/** The open orders and the lately delivered ones in status columns; a card is dragged to move it. */
export function QuadroOs({filtro, status, aoMudar}: PropsQuadroOs) {
  const [alvo, setAlvo] = useState<Id | null>(null);
  const [erro, setErro] = useState('');
  const montado = usarMontado();
  const {busca, tecnico_id} = filtro;
  const carga = usarCarga(
    async () => {
      const [abertas, recentes] = filtrosQuadro({busca, tecnico_id});
      const [a, r] = await Promise.all([cmd.osListar(abertas), cmd.osListar(recentes)]);
      return linhasQuadro(a, r, corteEntregues(new Date()));
    },
    [busca, tecnico_id],
    {falha: 'mostrar'},
  );
  const linhas = carga.dados ?? [];
  const colunas = colunasQuadro(status);

  const soltar = async (coluna: StatusOs, texto: string) => {
    setAlvo(null);
    const os = linhas.find((l) => String(l.id) === texto);
    if (!os || coluna.id === null || os.status_id === coluna.id) return;
    setErro('');
    try {
      // A drag is no form to repeat: the move takes a key of its own.
      await escritaAvulsa.osMudarStatus(os.id, coluna.id);
    } catch (e) {
      if (montado.current) setErro(`OS ${numeroOs(os.numero)}: ${mensagemErro(e)}`);
      return;
    }
    carga.recarregar();
    aoMudar();
  };

  return (
    <div>
      <CaixaErro msg={erro || carga.erro} />
      <div class="quadro-os">
        {colunas.map((c) => {
          const cartoes = linhas.filter((l) => l.status_id === c.id);
          return (
            <section
              key={c.id}
              class={alvo === c.id ? 'coluna-os alvo' : 'coluna-os'}
              style={{borderTopColor: corSegura(c.cor)}}
              aria-label={c.nome}
              onDragOver={(e) => {
                e.preventDefault();
                if (e.dataTransfer) e.dataTransfer.dropEffect = 'move';
                if (alvo !== c.id) setAlvo(c.id);
              }}
              onDragLeave={(e) => {
                const para = e.relatedTarget as Node | null;
                if (!para || !e.currentTarget.contains(para)) setAlvo(null);
              }}
              onDrop={(e) => {
                e.preventDefault();
                void soltar(c, e.dataTransfer?.getData('text/plain') ?? '');
              }}
            >
              <div class="coluna-topo">
                <span>{c.nome}</span>
                <span class="espaco" />
                <span class="coluna-qtd">{cartoes.length}</span>
              </div>
              <div class="coluna-cartoes">
                {cartoes.length ? (
                  cartoes.map((os) => <Cartao key={os.id} os={os} />)
                ) : (
                  <div class="coluna-vazia suave">—</div>
                )}
              </div>
            </section>
          );
        })}
      </div>
      <div class="pequeno suave quadro-nota">
        Arraste o cartão para outra coluna para mudar o status. Entregues aparecem por 7 dias.
        Atualizado em {horaMinuto(new Date())}.
      </div>
    </div>
  );
}
