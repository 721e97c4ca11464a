// The name a printed document goes by outside the page: the PDF file offered for saving and the
// job in a printer's queue.

/**
 * An identified document starts with its number ("OS 000123 - Termo de garantia", "Venda 45 -
 * Comprovante de venda"); one of a day or a period ends with it ("Caixa do dia 12/05/2026"). The
 * roll's copy of a document that is also printed on A4 says so ("OS 000123 - Termo de garantia
 * (cupom 80 mm)"), so that the two are two files and two jobs.
 */
export function nomeDocumento(titulo: string, numero?: string, noRolo = false): string {
  const n = (numero ?? '').replace(/\s+nº\s*/g, ' ').trim();
  const nome = !n ? titulo : /^\p{L}/u.test(n) ? `${n} - ${titulo}` : `${titulo} ${n}`;
  return noRolo ? `${nome} (cupom 80 mm)` : nome;
}
