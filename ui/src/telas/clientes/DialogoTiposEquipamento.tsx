// Equipment types and the intake check-list each one brings to a new service order.
import {useEffect, useState} from 'preact/hooks';

import {CaixaErro, CaixaOk, Campo, Modal} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarMontado} from '../../ganchos/usarMontado';
import {type Id, type TipoEquipamento, cmd} from '../../ponte';
import './clientes.css';

/** The type being edited, its check-list as the text area holds it. */
interface TipoEditado {
  id: Id | null;
  nome: string;
  texto: string;
}

function editar(t: TipoEquipamento): TipoEditado {
  return {id: t.id, nome: t.nome, texto: t.checklist_padrao.join('\n')};
}

export function DialogoTiposEquipamento({aoFechar}: {aoFechar: () => void}) {
  const [tipos, setTipos] = useState<TipoEquipamento[]>([]);
  const [sel, setSel] = useState<TipoEditado | null>(null);
  const [ok, setOk] = useState('');
  const montado = usarMontado();

  useEffect(() => {
    cmd.tiposEquipamento().then(
      (l) => montado.current && setTipos(l),
      () => undefined,
    );
  }, []);

  const salvar = usarAcao(async () => {
    if (!sel) return;
    setOk('');
    const id = await cmd.tipoEquipamentoSalvar({
      id: sel.id,
      nome: sel.nome,
      checklist_padrao: sel.texto.split('\n'),
    });
    const lista = await cmd.tiposEquipamento().catch(() => null);
    if (!montado.current) return;
    if (lista) setTipos(lista);
    const salvo = lista?.find((t) => t.id === id);
    setSel(salvo ? editar(salvo) : {...sel, id});
    setOk('Salvo.');
  });

  const escolher = (t: TipoEditado) => {
    setSel(t);
    setOk('');
    salvar.setErro('');
  };

  return (
    <Modal
      titulo="Tipos de equipamento e checklist de entrada"
      largo
      aoFechar={aoFechar}
      rodape={
        <button type="button" class="btn" onClick={aoFechar}>
          Fechar
        </button>
      }
    >
      <p class="suave tipos-intro">
        O checklist aparece na abertura da OS para marcar o estado do aparelho na entrada.
      </p>
      <div class="tipos-colunas">
        <div class="tipos-lista" aria-label="Tipos de equipamento">
          {tipos.map((t) => (
            <button
              key={t.id}
              type="button"
              class={sel?.id === t.id ? 'tipo-opcao ativo' : 'tipo-opcao'}
              aria-pressed={sel?.id === t.id}
              onClick={() => escolher(editar(t))}
            >
              {t.nome}
            </button>
          ))}
          <button
            type="button"
            class="btn link tipo-novo"
            onClick={() => escolher({id: null, nome: '', texto: ''})}
          >
            + Novo tipo
          </button>
        </div>
        <div class="tipos-edicao">
          {!sel ? (
            <div class="vazio">Escolha um tipo à esquerda.</div>
          ) : (
            <form
              class="formulario"
              onSubmit={(e) => {
                e.preventDefault();
                void salvar.rodar();
              }}
            >
              <CaixaErro msg={salvar.erro} />
              <CaixaOk msg={ok} />
              <Campo rotulo="Nome">
                <input
                  maxLength={40}
                  value={sel.nome}
                  onInput={(e) => setSel({...sel, nome: e.currentTarget.value})}
                />
              </Campo>
              <Campo rotulo="Checklist (um item por linha)">
                <textarea
                  rows={9}
                  value={sel.texto}
                  onInput={(e) => setSel({...sel, texto: e.currentTarget.value})}
                />
              </Campo>
              <div>
                <button type="submit" class="btn primario" disabled={salvar.rodando}>
                  Salvar tipo
                </button>
              </div>
            </form>
          )}
        </div>
      </div>
    </Modal>
  );
}
