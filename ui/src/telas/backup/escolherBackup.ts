import {plugins} from '../../ponte';

/** The file dialog for one backup archive: its path, or null when the user cancels. */
export function escolherBackup(): Promise<string | null> {
  return plugins.dialogoAbrir({
    multiple: false,
    directory: false,
    filters: [{name: 'Backup do Zantu OS', extensions: ['zip']}],
  });
}

/** The folder dialog for the extra copy of every backup. */
export function escolherPastaExtra(): Promise<string | null> {
  return plugins.dialogoAbrir({
    title: 'Pasta extra para os backups (pendrive, OneDrive, Google Drive...)',
    directory: true,
    multiple: false,
  });
}
