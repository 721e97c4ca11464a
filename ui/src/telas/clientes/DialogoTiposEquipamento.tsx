// Equipment types and the intake check-list each one brings to a new service order.
import {useEffect, useRef, useState} from 'preact/hooks';

import {CaixaErro, CaixaOk, Campo, Modal, RodapeDialogo} from '../../componentes';
import {usarAcao} from '../../ganchos/usarAcao';
import {usarCarga} from '../../ganchos/usarCarga';
import {type Id, type TipoEquipamento, cmd, maximos} from '../../ponte';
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
  // A failed read shows its text and keeps the list shown before.
  const tipos = usarCarga(() => cmd.tiposEquipamento(), [], {falha: 'mostrar'});
  const [sel, setSel] = useState<TipoEditado | null>(null);
  const [ok, setOk] = useState('');
  // The type just saved: the list read after the save shows it as stored (its check-list cleaned).
  const salvo = useRef<Id | null>(null);

  useEffect(() => {
    const t = tipos.dados?.find((x) => x.id === salvo.current);
    salvo.current = null;
    if (t) setSel((atual) => (atual?.id === t.id ? editar(t) : atual));
  }, [tipos.dados]);

  const salvar = usarAcao(async (c) => {
    if (!sel) return;
    setOk('');
    const id = await c.tipoEquipamentoSalvar({
      id: sel.id,
      nome: sel.nome,
      checklist_padrao: sel.texto.split('\n'),
    });
    setSel({...sel, id});
    setOk('Salvo.');
    salvo.current = id;
    tipos.recarregar();
  });

  const escolher = (t: TipoEditado) => {
    setSel(t);
    setOk('');
    salvar.setErro('');
    salvar.novaChave();
  };

  return (
    <Modal
      titulo="Tipos de equipamento e checklist de entrada"
      largo
      aoFechar={aoFechar}
      rodape={<RodapeDialogo fechar="Fechar" aoFechar={aoFechar} />}
    >
      <CaixaErro msg={tipos.erro} />
      <p class="suave tipos-intro">
        O checklist aparece na abertura da OS para marcar o estado do aparelho na entrada.
      </p>
      <div class="tipos-colunas">
        <div class="tipos-lista" aria-label="Tipos de equipamento">
          {(tipos.dados ?? []).map((t) => (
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
                  maxLength={maximos.TipoEquipamento.nome}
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
