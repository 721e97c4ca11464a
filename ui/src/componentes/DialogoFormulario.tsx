// A dialog around one form: the form's submit runs the action, whose error shows above the fields
// and whose run disables the primary button.
import type {ComponentChildren, JSX} from 'preact';
import {useId, useState} from 'preact/hooks';

import type {Acao} from '../ganchos/usarAcao';
import type {Escritas} from '../ponte';
import {CaixaErro} from './CaixaErro';
import {Confirmacao} from './Confirmacao';
import {Modal} from './Modal';
import {type PropsRodapeDialogo, RodapeDialogo} from './RodapeDialogo';

/** The "Excluir" at the left of the footer and the confirmation it opens. */
export interface Exclusao {
  titulo: string;
  texto: string;
  aoExcluir: (c: Escritas) => Promise<unknown>;
}

export interface PropsDialogoFormulario {
  titulo: ComponentChildren;
  acao: Pick<Acao<[], unknown>, 'rodar' | 'rodando' | 'erro'>;
  aoFechar: () => void;
  /** The primary button's text ("Salvar" when not given). */
  rotulo?: ComponentChildren;
  /** The closing button's text ("Cancelar" when not given). */
  fechar?: PropsRodapeDialogo['fechar'];
  /** The primary button confirms something that cannot be undone. */
  perigo?: boolean;
  /** The form cannot be sent yet (besides while its action runs): Enter sends nothing either. */
  desativado?: boolean;
  /** Offers deleting what the form edits. */
  excluir?: Exclusao;
  /** A note at the left of the footer (beside "Excluir", when offered). */
  nota?: ComponentChildren;
  /** The dialog's other actions, in the footer before the closing button. */
  acoes?: ComponentChildren;
  /** A failed load's text: shown in the error box while the action shows none. */
  erroCarga?: string;
  largo?: boolean;
  /** The fields are checked by the action only, never by the browser. */
  noValidate?: boolean;
  /** Another action of the dialog: its error shares the box and is cleared when the form is sent. */
  outra?: Pick<Acao<[], unknown>, 'erro' | 'setErro'>;
  children: ComponentChildren;
}

/**
 * Enter on a select sends the form, as it does on a text field: the browser sends it from text
 * fields only, so a form whose clerk ends on a select ("Forma", say) would take no Enter at all.
 * For a form's `onKeyDown`.
 */
export function enterNaLista(e: JSX.TargetedKeyboardEvent<HTMLFormElement>) {
  const alvo = e.target;
  if (e.key !== 'Enter' || e.defaultPrevented || !(alvo instanceof HTMLSelectElement)) return;
  if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || e.isComposing) return;
  e.preventDefault();
  e.currentTarget.requestSubmit();
}

export function DialogoFormulario(p: PropsDialogoFormulario) {
  const id = useId();
  const [excluindo, setExcluindo] = useState(false);
  return (
    <Modal
      titulo={p.titulo}
      largo={p.largo}
      aoFechar={p.aoFechar}
      rodape={
        <RodapeDialogo
          formulario={id}
          rotulo={p.rotulo}
          fechar={p.fechar}
          perigo={p.perigo}
          desativado={p.acao.rodando || p.desativado}
          aoFechar={p.aoFechar}
          acoes={p.acoes}
          esquerda={
            <>
              {p.excluir && (
                <button type="button" class="btn perigo" onClick={() => setExcluindo(true)}>
                  Excluir
                </button>
              )}
              {p.nota}
            </>
          }
        />
      }
    >
      <form
        id={id}
        class="formulario"
        noValidate={p.noValidate}
        onKeyDown={enterNaLista}
        onSubmit={(e) => {
          e.preventDefault();
          // The browser sends nothing through a disabled button; any other submit is held here too.
          if (p.acao.rodando || p.desativado) return;
          p.outra?.setErro('');
          void p.acao.rodar();
        }}
      >
        <CaixaErro msg={p.acao.erro || p.outra?.erro || p.erroCarga} />
        {p.children}
      </form>
      {excluindo && p.excluir && (
        <Confirmacao
          titulo={p.excluir.titulo}
          perigo
          botao="Excluir"
          texto={p.excluir.texto}
          aoConfirmar={p.excluir.aoExcluir}
          aoFechar={() => setExcluindo(false)}
        />
      )}
    </Modal>
  );
}
