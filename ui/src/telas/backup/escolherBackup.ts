import {type BackupInfo, plugins} from '../../ponte';

/**
 * The file dialog for one backup archive, opened at `pasta` (else the user's home): its path, or
 * null when the user cancels.
 */
export function escolherBackup(pasta?: string): Promise<string | null> {
  return plugins.dialogoAbrir({
    multiple: false,
    directory: false,
    filters: [{name: 'Backup do Zantu OS', extensions: ['zip']}],
    ...(pasta ? {defaultPath: pasta} : {}),
  });
}

/**
 * Where a restore looks first: the extra folder when the shop has one (its copies outlive this
 * computer's disk), unless the last backup could not be copied there (its error names the folder:
 * a pendrive unplugged, a folder gone); else the backups folder.
 */
export function pastaDosBackups(info: BackupInfo): string {
  const extra = info.pasta_extra;
  if (extra && !info.ultimo_erro?.includes(extra)) return extra;
  return info.pasta;
}

/** The folder dialog for the extra copy of every backup. */
export function escolherPastaExtra(): Promise<string | null> {
  return plugins.dialogoAbrir({
    title: 'Pasta extra para os backups (pendrive, OneDrive, Google Drive...)',
    directory: true,
    multiple: false,
  });
}
