// The footer of a form dialog: an optional action at the left, "Cancelar" and the primary button
// that submits the form (disabled while its call runs).
import type {ComponentChildren} from 'preact';

export function RodapeSalvar({
  formulario,
  rodando,
  aoFechar,
  esquerda,
  rotulo = 'Salvar',
}: {
  /** The id of the form the primary button submits. */
  formulario: string;
  rodando: boolean;
  aoFechar: () => void;
  esquerda?: ComponentChildren;
  rotulo?: ComponentChildren;
}) {
  return (
    <>
      {esquerda}
      <span class="espaco" />
      <button type="button" class="btn" onClick={aoFechar}>
        Cancelar
      </button>
      <button type="submit" form={formulario} class="btn primario" disabled={rodando}>
        {rotulo}
      </button>
    </>
  );
}
