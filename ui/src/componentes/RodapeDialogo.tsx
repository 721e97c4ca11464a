// The footer of every dialog: an optional action or note at the left, the dialog's other actions,
// the button that closes and the primary button, which either submits the dialog's form or runs its
// own action. Everything after the left part stands at the right.
import type {ComponentChildren} from 'preact';

export type PropsRodapeDialogo = {
  aoFechar: () => void;
  /** The primary button's text. */
  rotulo?: ComponentChildren;
  /** The closing button's text; null: none (the dialog closes by its × and Escape only). */
  fechar?: 'Cancelar' | 'Voltar' | 'Fechar' | null;
  /** The primary button is disabled (its call runs, or it cannot run yet). */
  desativado?: boolean;
  /** The primary button confirms something that cannot be undone. */
  perigo?: boolean;
  /** At the left: a removing action or a note. */
  esquerda?: ComponentChildren;
  /** The dialog's other actions, between the left part and the closing button. */
  acoes?: ComponentChildren;
  /** The closing button stands before the other actions instead (the purchase order's order). */
  fecharAntes?: boolean;
  /** Without a primary button, the closing one is drawn as the primary (a dialog that shows). */
  fecharPrincipal?: boolean;
  /** The primary button takes the focus on opening: Enter runs it (a dialog without fields). */
  focarPrincipal?: boolean;
  /** The closing button takes the focus instead: the safe choice before a grave one. */
  focarFechar?: boolean;
} & (
  | {/** The id of the form the primary button submits. */ formulario: string; aoConfirmar?: never}
  | {/** Runs the primary action; none given, no primary button. */ aoConfirmar?: () => void}
);

export function RodapeDialogo(p: PropsRodapeDialogo) {
  const classe = p.perigo ? 'btn perigo-cheio' : 'btn primario';
  const formulario = 'formulario' in p ? p.formulario : undefined;
  const principal = formulario !== undefined || p.aoConfirmar !== undefined;
  // The dialog gives the focus to its autofocus element once it is on the page.
  const foco = p.focarPrincipal || undefined;
  const fechar = p.fechar !== null && (
    <button
      type="button"
      class={!principal && p.fecharPrincipal ? 'btn primario' : 'btn'}
      onClick={p.aoFechar}
      autoFocus={p.focarFechar || undefined}
    >
      {p.fechar ?? 'Cancelar'}
    </button>
  );
  return (
    <>
      {p.esquerda}
      <span class="espaco" />
      {!p.fecharAntes && p.acoes}
      {fechar}
      {p.fecharAntes && p.acoes}
      {formulario !== undefined ? (
        <button
          type="submit"
          form={formulario}
          class={classe}
          disabled={p.desativado}
          autoFocus={foco}
        >
          {p.rotulo ?? 'Salvar'}
        </button>
      ) : (
        p.aoConfirmar && (
          <button
            type="button"
            class={classe}
            disabled={p.desativado}
            onClick={p.aoConfirmar}
            autoFocus={foco}
          >
            {p.rotulo ?? 'Salvar'}
          </button>
        )
      )}
    </>
  );
}
