// The footer of a dialog: an optional action at the left, the button that closes and the primary
// button, which either submits the dialog's form or runs its own action.
import type {ComponentChildren} from 'preact';

export type PropsRodapeDialogo = {
  aoFechar: () => void;
  /** The primary button's text. */
  rotulo?: ComponentChildren;
  /** The closing button's text. */
  fechar?: 'Cancelar' | 'Voltar' | 'Fechar';
  /** The primary button is disabled (its call runs, or it cannot run yet). */
  desativado?: boolean;
  /** The primary button confirms something that cannot be undone. */
  perigo?: boolean;
  esquerda?: ComponentChildren;
} & (
  | {/** The id of the form the primary button submits. */ formulario: string; aoConfirmar?: never}
  | {aoConfirmar: () => void; formulario?: never}
);

export function RodapeDialogo(p: PropsRodapeDialogo) {
  const classe = p.perigo ? 'btn perigo-cheio' : 'btn primario';
  return (
    <>
      {p.esquerda}
      <button type="button" class="btn rodape-fechar" onClick={p.aoFechar}>
        {p.fechar ?? 'Cancelar'}
      </button>
      {p.formulario !== undefined ? (
        <button type="submit" form={p.formulario} class={classe} disabled={p.desativado}>
          {p.rotulo ?? 'Salvar'}
        </button>
      ) : (
        <button type="button" class={classe} disabled={p.desativado} onClick={p.aoConfirmar}>
          {p.rotulo ?? 'Salvar'}
        </button>
      )}
    </>
  );
}
