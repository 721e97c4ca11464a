// The name a printed document goes by outside the page: the PDF file offered for saving and the
// job in a printer's queue.

/**
 * An identified document starts with its number ("OS 000123 - Termo de garantia", "Venda 45 -
 * Comprovante de venda"); one of a day or a period ends with it ("Caixa do dia 12/05/2026").
 */
export function nomeDocumento(titulo: string, numero?: string): string {
  const n = (numero ?? '').replace(/\s+nº\s*/g, ' ').trim();
  if (!n) return titulo;
  return /^\p{L}/u.test(n) ? `${n} - ${titulo}` : `${titulo} ${n}`;
}
