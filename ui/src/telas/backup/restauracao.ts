// The page starts over after a restore; the entry screen it lands on says which backup the data now
// comes from. The note crosses the reload in the tab's session storage and is shown once.
import {dataHoraBr} from '../../formatos';

const CHAVE = 'zevuruz-backup-restaurado';

/** When the program made the backup, read from its file name (as the backup list reads it). */
export function dataDoBackup(caminho: string): string | null {
  const nome = caminho.split(/[\\/]/).pop() ?? '';
  const m = /^zevuruz-backup-(\d{4}-\d{2}-\d{2})-(\d{2})(\d{2})(\d{2})/.exec(nome);
  return m ? `${m[1]} ${m[2]}:${m[3]}:${m[4]}` : null;
}

export function textoRestauracao(arquivo: string): string {
  const data = dataDoBackup(arquivo);
  return data
    ? `Backup restaurado: os dados são os do backup de ${dataHoraBr(data)}.`
    : 'Backup restaurado.';
}

/** Remembers, for the reload that follows, the backup just restored. */
export function lembrarRestauracao(arquivo: string): void {
  try {
    sessionStorage.setItem(CHAVE, arquivo);
  } catch {
    // Without storage the entry screen just says nothing of it.
  }
}

/** The note of the restore this page was reloaded after, or ''; it is forgotten once read. */
export function tomarAvisoRestauracao(): string {
  try {
    const arquivo = sessionStorage.getItem(CHAVE);
    if (arquivo === null) return '';
    sessionStorage.removeItem(CHAVE);
    return textoRestauracao(arquivo);
  } catch {
    return '';
  }
}
