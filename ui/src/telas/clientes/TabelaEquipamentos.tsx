// The devices table of the equipment screen and of a client's detail.
import {dataHoraBr} from '../../formatos';
import type {Equipamento} from '../../ponte';
import './clientes.css';
import {Corte, Tabela} from '../../componentes';

/** Brand and model, the ones there are, joined by a blank. */
export function nomeAparelho(e: {marca: string; modelo: string}): string {
  return [e.marca, e.modelo].filter(Boolean).join(' ');
}

export interface PropsTabelaEquipamentos {
  /** Null while loading. */
  lista: Equipamento[] | null;
  mostrarCliente?: boolean;
  aoAbrir: (e: Equipamento) => void;
}

export function TabelaEquipamentos({lista, mostrarCliente, aoAbrir}: PropsTabelaEquipamentos) {
  if (lista === null) return <div class="vazio">Carregando...</div>;
  if (lista.length === 0) return <div class="vazio">Nenhum equipamento encontrado.</div>;
  return (
    <Tabela class="tabela clicavel" aria-label="Equipamentos">
      <thead>
        <tr>
          <th>Tipo</th>
          <th>Marca / modelo</th>
          <th class="so-larga">Nº de série / IMEI</th>
          {mostrarCliente && <th>Cliente</th>}
          <th class="cede">Acessórios</th>
          <th>Cadastro</th>
        </tr>
      </thead>
      <tbody>
        {lista.map((e) => (
          <tr key={e.id} onClick={() => aoAbrir(e)}>
            <td>{e.tipo_nome || '—'}</td>
            <td>
              {/* The rows take two lines (the date over the time): so may the names. */}
              <Corte texto={nomeAparelho(e)} forte duasLinhas>
                {e.tem_senha && (
                  <span class="etiqueta etiqueta-senha" title="Tem senha de desbloqueio">
                    🔒 senha
                  </span>
                )}
              </Corte>
              {/* Where the column of the number gives its room to the names. */}
              {e.serie_imei && <div class="pequeno mono suave so-estreita">{e.serie_imei}</div>}
            </td>
            <td class="mono so-larga">{e.serie_imei || '—'}</td>
            {mostrarCliente && (
              <td>
                <Corte texto={e.cliente_nome} duasLinhas />
              </td>
            )}
            <td class="suave">
              <Corte texto={e.acessorios || '—'} duasLinhas />
            </td>
            {/* The time may stand under the date. */}
            <td class="pequeno suave texto">{dataHoraBr(e.criado_em)}</td>
          </tr>
        ))}
      </tbody>
    </Tabela>
  );
}
