// One client with his devices and service orders.
import type {ComponentChildren} from 'preact';
import {useState} from 'preact/hooks';

import {CaixaErro, Confirmacao, Modal, RodapeDialogo} from '../../componentes';
import {TabelaOs} from '../../componentes/os';
import {dataBr} from '../../formatos';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarCarga} from '../../ganchos/usarCarga';
import {type EquipamentoIn, type Id, cmd} from '../../ponte';
import {FormularioCliente} from './FormularioCliente';
import {
  FormularioEquipamento,
  equipamentoNovo,
  equipamentoParaEditar,
} from './FormularioEquipamento';
import {TabelaEquipamentos} from './TabelaEquipamentos';
import './clientes.css';

function Linha({rotulo, children}: {rotulo: string; children: ComponentChildren}) {
  return (
    <div class="dado-linha">
      <span class="suave">{rotulo}</span>
      <span class="dado-valor">{children || '—'}</span>
    </div>
  );
}

export function DetalheCliente({id, aoFechar}: {id: Id; aoFechar: () => void}) {
  const {sessao} = usarPrincipal();
  const [versao, setVersao] = useState(0);
  const recarregar = () => setVersao((v) => v + 1);
  const cliente = usarCarga(() => cmd.cliente(id), [id, versao], {falha: 'mostrar'});
  const aparelhos = usarCarga(() => cmd.equipamentos(id, ''), [id, versao], {falha: 'vazia'});
  const ordens = usarCarga(() => cmd.osListar({cliente_id: id}), [id, versao], {falha: 'vazia'});
  const [editando, setEditando] = useState(false);
  const [excluindo, setExcluindo] = useState(false);
  const [aparelho, setAparelho] = useState<EquipamentoIn | null>(null);
  const c = cliente.dados;
  const admin = sessao.perfil === 'administrador';

  return (
    <Modal
      titulo={c?.nome ?? 'Cliente'}
      largo
      aoFechar={aoFechar}
      rodape={
        <RodapeDialogo
          esquerda={
            admin &&
            c && (
              <button type="button" class="btn perigo" onClick={() => setExcluindo(true)}>
                Excluir
              </button>
            )
          }
          acoes={
            c && (
              <button type="button" class="btn" onClick={() => setEditando(true)}>
                Editar dados
              </button>
            )
          }
          fechar="Fechar"
          fecharPrincipal
          aoFechar={aoFechar}
        />
      }
    >
      <CaixaErro msg={cliente.erro} />
      {c && (
        <>
          <div class="grade g2 dados-cliente">
            <div>
              <Linha rotulo={c.tipo === 'PJ' ? 'CNPJ' : 'CPF'}>{c.cpf_cnpj}</Linha>
              <Linha rotulo="Telefone">{c.telefone}</Linha>
              <Linha rotulo="WhatsApp">{c.whatsapp}</Linha>
            </div>
            <div>
              <Linha rotulo="E-mail">{c.email}</Linha>
              <Linha rotulo="Endereço">{c.endereco}</Linha>
              <Linha rotulo="Cliente desde">
                {c.criado_em && dataBr(c.criado_em.slice(0, 10))}
              </Linha>
            </div>
          </div>
          {c.observacoes && <div class="aviso observacoes">{c.observacoes}</div>}
          <div class="secao-titulo">
            <h3>Aparelhos</h3>
            <button type="button" class="btn mini" onClick={() => setAparelho(equipamentoNovo(id))}>
              + Adicionar aparelho
            </button>
          </div>
          <div class="caixa-borda">
            <TabelaEquipamentos
              lista={aparelhos.dados ?? null}
              aoAbrir={(e) => setAparelho(equipamentoParaEditar(e))}
            />
          </div>
          <div class="secao-titulo">
            <h3>Ordens de serviço</h3>
          </div>
          <TabelaOs lista={ordens.dados ?? null} compacta />
        </>
      )}
      {editando && c && (
        <FormularioCliente
          inicial={c}
          aoFechar={() => setEditando(false)}
          aoSalvar={() => {
            setEditando(false);
            recarregar();
          }}
        />
      )}
      {aparelho && (
        <FormularioEquipamento
          inicial={aparelho}
          clienteFixo
          aoFechar={() => setAparelho(null)}
          aoSalvar={() => {
            setAparelho(null);
            recarregar();
          }}
        />
      )}
      {excluindo && c && (
        <Confirmacao
          titulo="Excluir cliente"
          texto={`Excluir ${c.nome}? Isto não pode ser desfeito.`}
          botao="Excluir"
          perigo
          aoConfirmar={async (c) => {
            await c.clienteExcluir(id);
            aoFechar();
          }}
          aoFechar={() => setExcluindo(false)}
        />
      )}
    </Modal>
  );
}
