// The footer of a form dialog: an optional action at the left, "Cancelar" and the primary "Salvar".
import type {ComponentChildren} from 'preact';

export function RodapeSalvar({
  formulario,
  rodando,
  aoFechar,
  esquerda,
}: {
  /** The id of the form that "Salvar" submits. */
  formulario: string;
  rodando: boolean;
  aoFechar: () => void;
  esquerda?: ComponentChildren;
}) {
  return (
    <>
      {esquerda}
      <span class="espaco" />
      <button type="button" class="btn" onClick={aoFechar}>
        Cancelar
      </button>
      <button type="submit" form={formulario} class="btn primario" disabled={rodando}>
        Salvar
      </button>
    </>
  );
}
