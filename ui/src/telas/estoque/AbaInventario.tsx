import {useState} from 'preact/hooks';

import {CaixaErro, Corte, Tabela} from '../../componentes';
import {dataHoraBr} from '../../formatos';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Id, type InventarioLinha, cmd} from '../../ponte';
import {DialogoInventario} from './DialogoInventario';

/** The administrator's counts: start one, then count, save, close or cancel it in its dialog. */
export function AbaInventario({aoMudar}: {aoMudar: () => void}) {
  const lista = usarCarga(() => cmd.inventarios(), [], {falha: 'manter'});
  const [aberto, setAberto] = useState<Id | null>(null);
  const comecar = usarAcao(async (c) => {
    const id = await c.inventarioAbrir('');
    setAberto(id);
    lista.recarregar();
  });
  const temAberto = (lista.dados ?? []).some((i) => i.status === 'aberto');

  return (
    <div class="painel">
      <div class="painel-titulo">Inventário (contagem do estoque)</div>
      <div class="linha">
        <div class="pequeno suave">
          Abra, conte as peças na prateleira e digite a quantidade. Ao fechar, cada diferença vira
          um ajuste com motivo "Inventário".
        </div>
        <div class="espaco" />
        {lista.dados && !temAberto && (
          <button
            type="button"
            class="btn primario"
            disabled={comecar.rodando}
            onClick={() => void comecar.rodar()}
          >
            Começar inventário
          </button>
        )}
      </div>
      <div class="est-rodape-tela">
        <CaixaErro msg={comecar.erro} />
      </div>
      {lista.dados && lista.dados.length > 0 && (
        <TabelaInventarios linhas={lista.dados} aoAbrir={setAberto} />
      )}
      {aberto !== null && (
        <DialogoInventario
          id={aberto}
          aoFechar={() => {
            setAberto(null);
            lista.recarregar();
            aoMudar();
          }}
        />
      )}
    </div>
  );
}

export function TabelaInventarios({
  linhas,
  aoAbrir,
}: {
  linhas: InventarioLinha[];
  aoAbrir: (id: Id) => void;
}) {
  return (
    <Tabela class="tabela clicavel" aria-label="Inventários">
      <thead>
        <tr>
          <th>Nº</th>
          <th>Aberto em</th>
          <th>Fechado em</th>
          <th>Por</th>
          <th>Situação</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {linhas.map((i) => (
          <tr key={i.id} onClick={() => aoAbrir(i.id)}>
            <td>{i.id}</td>
            <td>{dataHoraBr(i.criado_em)}</td>
            <td>{i.fechado_em ? dataHoraBr(i.fechado_em) : '—'}</td>
            <td>
              <Corte texto={i.usuario_nome || '—'} />
            </td>
            <td>
              {i.status === 'aberto' ? (
                <span class="etiqueta alerta">Aberto</span>
              ) : (
                <span class="etiqueta">Fechado</span>
              )}
            </td>
            <td class="direita">
              <button type="button" class="btn mini">
                {i.status === 'aberto' ? 'Contar' : 'Ver'}
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </Tabela>
  );
}
