import {useEffect, useState} from 'preact/hooks';

import {CaixaErro, CaixaOk, Campo, CampoInteiro, Confirmacao, Tabela} from '../../componentes';
import {usarAcao, usarAcoes} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type ConfigOs, type Escritas, type StatusOs, cmd, mensagemErro} from '../../ponte';
import type {PropsTela} from '../tela';
import {LinhaStatus} from './LinhaStatus';
import {novoStatus, passosMover} from './status';
import './config.css';

export const OK_CONFIG = 'Configurações salvas.';

export function TelaStatusGarantia(_: PropsTela) {
  const lista = usarCarga(() => cmd.statusOs(), [], {falha: 'mostrar'});
  const config = usarCarga(() => cmd.osConfig(), [], {falha: 'mostrar'});
  const [erro, setErro] = useState('');
  const [ok, setOk] = useState('');
  const [excluindo, setExcluindo] = useState<StatusOs | null>(null);
  const [valores, setValores] = useState<ConfigOs | null>(null);
  useEffect(() => {
    if (config.dados) setValores(config.dados);
  }, [config.dados]);

  const limpar = () => {
    setErro('');
    setOk('');
  };
  /** Runs the saves in order, then loads the list again; a failure shows the core's text. */
  const gravar = async (c: Escritas, ...passos: StatusOs[]) => {
    limpar();
    try {
      for (const x of passos) await c.statusOsSalvar(x);
    } catch (e) {
      setErro(mensagemErro(e));
    }
    lista.recarregar();
  };
  const novo = usarAcao((c) => gravar(c, novoStatus(lista.dados ?? [])));
  // Each row's save and move is an action of its own, with its own key.
  const linha = usarAcoes(gravar);
  const salvarConfig = usarAcao(async (c) => {
    limpar();
    if (!valores) return;
    try {
      await c.osConfigSalvar(valores);
      setOk(OK_CONFIG);
    } catch (e) {
      setErro(mensagemErro(e));
    }
  });

  const statuses = lista.dados ?? [];
  return (
    <div>
      <div class="topo">
        <div>
          <h1>Status e garantia</h1>
          <div class="suave">Personalize o fluxo das ordens de serviço da sua assistência.</div>
        </div>
      </div>
      <CaixaErro msg={erro || lista.erro || config.erro} />
      <CaixaOk msg={ok} />
      <div class="layout-config-os">
        <div class="painel">
          <div class="painel-titulo">
            Status da OS
            <span class="espaco" />
            <button
              type="button"
              class="btn"
              disabled={novo.rodando || !lista.dados}
              onClick={() => void novo.rodar()}
            >
              + Novo status
            </button>
          </div>
          <Tabela class="tabela tabela-status" aria-label="Status da OS">
            <thead>
              <tr>
                <th>Ordem</th>
                <th>Nome</th>
                <th>Cor</th>
                <th>Regra</th>
                <th class="direita">OS</th>
                <th />
              </tr>
            </thead>
            <tbody>
              {statuses.map((s, i) => (
                <LinhaStatus
                  key={s.id}
                  status={s}
                  aoSalvar={(x) => void linha.rodar(`salvar-${s.id}`, x)}
                  subir={() => {
                    const p = passosMover(statuses, i, -1);
                    if (p) void linha.rodar(`subir-${s.id}`, ...p);
                  }}
                  descer={() => {
                    const p = passosMover(statuses, i, 1);
                    if (p) void linha.rodar(`descer-${s.id}`, ...p);
                  }}
                  excluir={() => setExcluindo(s)}
                />
              ))}
            </tbody>
          </Tabela>
          <p class="pequeno suave">
            Os 9 status padrão podem ser renomeados e recoloridos, mas não excluídos: o programa usa
            a regra de cada um. Status novos ficam no meio do fluxo, sem regra especial.
          </p>
        </div>

        <div class="painel">
          <div class="painel-titulo">Garantia e numeração</div>
          {valores && (
            <div class="grade">
              <Campo
                rotulo="Garantia padrão (dias)"
                dica="Usada nas OS novas. Pode ser mudada em cada OS. Código de Defesa do Consumidor: 90 dias para serviços."
              >
                <CampoInteiro
                  valor={valores.garantia_dias}
                  min={0}
                  aoMudar={(n) => setValores({...valores, garantia_dias: n})}
                />
              </Campo>
              <Campo
                rotulo="Número da próxima OS (mínimo)"
                dica="Para continuar a numeração de outro sistema. Nunca volta para trás."
              >
                <CampoInteiro
                  valor={valores.numero_inicial}
                  min={1}
                  aoMudar={(n) => setValores({...valores, numero_inicial: n})}
                />
              </Campo>
              <div>
                <button
                  type="button"
                  class="btn primario"
                  disabled={salvarConfig.rodando}
                  onClick={() => void salvarConfig.rodar()}
                >
                  Salvar
                </button>
              </div>
            </div>
          )}
        </div>
      </div>
      {excluindo && (
        <Confirmacao
          titulo="Excluir status"
          texto={`Excluir o status "${excluindo.nome}"?`}
          botao="Excluir"
          perigo
          aoConfirmar={async (c) => {
            await c.statusOsExcluir(excluindo.id!);
            lista.recarregar();
          }}
          aoFechar={() => setExcluindo(null)}
        />
      )}
    </div>
  );
}
