const mb = new Intl.NumberFormat('pt-BR', {maximumFractionDigits: 1, useGrouping: false});

/** A file size as the backup list shows it: 1,5 MB above a million bytes, else whole KB (at least 1). */
export function tamanhoArquivo(bytes: number): string {
  if (bytes > 1_000_000) return `${mb.format(bytes / 1_000_000)} MB`;
  return `${Math.max(1, Math.round(bytes / 1000))} KB`;
}
