// Registering or editing a device, its unlock password and its service-order history.
import {useState} from 'preact/hooks';

import {Campo, DialogoFormulario} from '../../componentes';
import {SeletorCliente} from '../../componentes/clientes/SeletorCliente';
import {TabelaOs} from '../../componentes/os';
import {usarPrincipal} from '../../ganchos/contextoPrincipal';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Equipamento, type EquipamentoIn, type Id, cmd, maximos} from '../../ponte';
import './clientes.css';

export const ERRO_SEM_CLIENTE = 'Escolha o cliente dono do equipamento.';

/** A new device of the client (0 for none chosen yet). */
export function equipamentoNovo(clienteId: Id): EquipamentoIn {
  return {
    id: null,
    cliente_id: clienteId,
    tipo_id: null,
    marca: '',
    modelo: '',
    serie_imei: '',
    senha: null,
    acessorios: '',
    observacoes: '',
  };
}

/** A listed device as it is edited: the stored password is kept until changed. */
export function equipamentoParaEditar(e: Equipamento): EquipamentoIn {
  return {
    id: e.id,
    cliente_id: e.cliente_id,
    tipo_id: e.tipo_id,
    marca: e.marca,
    modelo: e.modelo,
    serie_imei: e.serie_imei,
    senha: null,
    acessorios: e.acessorios,
    observacoes: e.observacoes,
  };
}

export interface PropsFormularioEquipamento {
  inicial: EquipamentoIn;
  /** The device stays with its client: no picker. */
  clienteFixo?: boolean;
  aoFechar: () => void;
  aoSalvar: (id: Id) => void;
}

export function FormularioEquipamento({
  inicial,
  clienteFixo,
  aoFechar,
  aoSalvar,
}: PropsFormularioEquipamento) {
  const {sessao} = usarPrincipal();
  const [e, setE] = useState<EquipamentoIn>(inicial);
  const mudar = (campos: Partial<EquipamentoIn>) => setE((atual) => ({...atual, ...campos}));
  const id = inicial.id;
  const novo = id === null;
  const tipos = usarCarga(() => cmd.tiposEquipamento(), [], {falha: 'vazia'});
  const doCliente = usarCarga(
    () => (novo ? Promise.resolve([]) : cmd.equipamentos(inicial.cliente_id, '')),
    [novo, inicial.cliente_id],
    {falha: 'vazia'},
  );
  const ordens = usarCarga(
    () => (novo ? Promise.resolve([]) : cmd.osListar({equipamento_id: id})),
    [novo, id],
    {falha: 'vazia'},
  );
  const temSenha = !novo && (doCliente.dados?.find((r) => r.id === id)?.tem_senha ?? false);
  const [revelada, setRevelada] = useState<string | null>(null);

  const salvar = usarAcao(async (c) => {
    if (!e.cliente_id) throw ERRO_SEM_CLIENTE;
    // An empty password removes the stored one only after "Trocar" on a device known to have
    // one: when the list that tells failed or is late, an empty "Informar" keeps what is stored.
    const manter = e.senha === '' && !temSenha;
    aoSalvar(await c.equipamentoSalvar(manter ? {...e, senha: null} : e));
  });
  const ver = usarAcao(async () => {
    if (id !== null) setRevelada(await cmd.equipamentoVerSenha(id));
  });

  const senhaDigitada = novo || e.senha !== null;
  const podeVer = sessao.perfil !== 'atendente';

  return (
    <DialogoFormulario
      titulo={novo ? 'Novo equipamento' : 'Editar equipamento'}
      largo
      acao={salvar}
      outra={ver}
      aoFechar={aoFechar}
      excluir={
        novo || sessao.perfil !== 'administrador'
          ? undefined
          : {
              titulo: 'Excluir equipamento',
              texto: `Excluir ${inicial.marca} ${inicial.modelo}? Isto não pode ser desfeito.`,
              aoExcluir: async (c) => {
                await c.equipamentoExcluir(id!);
                aoSalvar(id!);
              },
            }
      }
    >
      {!clienteFixo && (
        <div class="campo">
          <span class="campo-rotulo">Cliente *</span>
          <SeletorCliente
            id={e.cliente_id}
            autoFocus={novo}
            aoEscolher={(c) => mudar({cliente_id: c?.id ?? 0})}
          />
        </div>
      )}
      <div class="grade g3">
        <Campo rotulo="Tipo">
          <select
            value={e.tipo_id === null ? '' : String(e.tipo_id)}
            onChange={(ev) => {
              const v = ev.currentTarget.value;
              mudar({tipo_id: v === '' ? null : Number(v)});
            }}
          >
            <option value="">—</option>
            {(tipos.dados ?? []).map((t) => (
              <option key={t.id} value={String(t.id)}>
                {t.nome}
              </option>
            ))}
          </select>
        </Campo>
        <Campo rotulo="Marca">
          <input
            maxLength={maximos.EquipamentoIn.marca}
            placeholder="Samsung, Apple, Dell..."
            value={e.marca}
            onInput={(ev) => mudar({marca: ev.currentTarget.value})}
          />
        </Campo>
        <Campo rotulo="Modelo">
          <input
            maxLength={maximos.EquipamentoIn.modelo}
            placeholder="Galaxy A54, iPhone 11..."
            value={e.modelo}
            onInput={(ev) => mudar({modelo: ev.currentTarget.value})}
          />
        </Campo>
      </div>
      <div class="grade g2">
        <Campo rotulo="Nº de série / IMEI">
          <input
            class="mono"
            maxLength={maximos.EquipamentoIn.serie_imei}
            value={e.serie_imei}
            onInput={(ev) => mudar({serie_imei: ev.currentTarget.value})}
          />
        </Campo>
        {senhaDigitada ? (
          <Campo
            rotulo="Senha ou padrão de desbloqueio"
            dica={
              novo ? 'Guardada criptografada. Só administrador e técnico conseguem ver.' : undefined
            }
          >
            <input
              maxLength={maximos.EquipamentoIn.senha}
              autoComplete="off"
              spellcheck={false}
              placeholder="Ex.: 1234 ou padrão 1-4-7-8-9"
              value={e.senha ?? ''}
              onInput={(ev) => mudar({senha: ev.currentTarget.value})}
            />
          </Campo>
        ) : (
          <div class="campo" role="group" aria-label="Senha ou padrão de desbloqueio">
            <span class="campo-rotulo">Senha ou padrão de desbloqueio</span>
            <div class="linha senha-linha">
              <span class="senha-valor">
                {revelada !== null
                  ? revelada || '(sem senha)'
                  : temSenha
                    ? '••••••'
                    : '(sem senha)'}
              </span>
              {temSenha && revelada === null && podeVer && (
                <button
                  type="button"
                  class="btn mini"
                  disabled={ver.rodando}
                  onClick={() => {
                    salvar.setErro('');
                    void ver.rodar();
                  }}
                >
                  Ver
                </button>
              )}
              <button type="button" class="btn mini" onClick={() => mudar({senha: ''})}>
                {temSenha ? 'Trocar' : 'Informar'}
              </button>
            </div>
          </div>
        )}
      </div>
      <Campo rotulo="Acessórios deixados">
        <input
          maxLength={maximos.EquipamentoIn.acessorios}
          placeholder="Capinha, carregador, chip, cartão de memória..."
          value={e.acessorios}
          onInput={(ev) => mudar({acessorios: ev.currentTarget.value})}
        />
      </Campo>
      <Campo rotulo="Observações">
        <textarea
          rows={3}
          maxLength={maximos.EquipamentoIn.observacoes}
          placeholder="Marcas de uso, riscos, cor..."
          value={e.observacoes}
          onInput={(ev) => mudar({observacoes: ev.currentTarget.value})}
        />
      </Campo>
      {!novo && (
        <div>
          <div class="secao-titulo">
            <h3>Histórico de OS deste aparelho</h3>
          </div>
          <TabelaOs lista={ordens.dados ?? null} compacta />
        </div>
      )}
    </DialogoFormulario>
  );
}
