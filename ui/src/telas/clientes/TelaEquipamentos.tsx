// The equipment screen: every client's devices, and the types with their check-lists.
import {useState} from 'preact/hooks';

import {CaixaErro} from '../../componentes';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {type EquipamentoIn, cmd, maximosComandos} from '../../ponte';
import type {PropsTela} from '../tela';
import {BuscaTela} from './BuscaTela';
import {DialogoTiposEquipamento} from './DialogoTiposEquipamento';
import {
  FormularioEquipamento,
  equipamentoNovo,
  equipamentoParaEditar,
} from './FormularioEquipamento';
import {TabelaEquipamentos} from './TabelaEquipamentos';
import './clientes.css';

export function TelaEquipamentos(_: PropsTela) {
  const {sessao} = usarPrincipal();
  const [busca, setBusca] = useState('');
  const carga = usarCarga(() => cmd.equipamentos(null, busca), [busca], {falha: 'mostrar'});
  const [editando, setEditando] = useState<EquipamentoIn | null>(null);
  const [tipos, setTipos] = useState(false);

  return (
    <div>
      <div class="topo">
        <div>
          <h1>Equipamentos</h1>
          <div class="suave">
            Aparelhos dos clientes. Clique num aparelho para ver os dados e o histórico de OS dele.
          </div>
        </div>
        <div class="topo-acoes">
          {sessao.perfil === 'administrador' && (
            <button type="button" class="btn" onClick={() => setTipos(true)}>
              Tipos e checklists
            </button>
          )}
          <button
            type="button"
            class="btn primario"
            onClick={() => setEditando(equipamentoNovo(0))}
          >
            + Novo equipamento
          </button>
        </div>
      </div>
      <BuscaTela
        maximo={maximosComandos.equipamentos_listar.busca}
        valor={busca}
        aoMudar={setBusca}
        placeholder="Marca, modelo, nº de série/IMEI ou cliente"
      />
      <CaixaErro msg={carga.erro} />
      <div class="painel sem-recheio">
        <TabelaEquipamentos
          lista={carga.dados ?? (carga.carregando ? null : [])}
          mostrarCliente
          aoAbrir={(e) => setEditando(equipamentoParaEditar(e))}
        />
      </div>
      {editando && (
        <FormularioEquipamento
          inicial={editando}
          aoFechar={() => setEditando(null)}
          aoSalvar={() => {
            setEditando(null);
            carga.recarregar();
          }}
        />
      )}
      {tipos && <DialogoTiposEquipamento aoFechar={() => setTipos(false)} />}
    </div>
  );
}
