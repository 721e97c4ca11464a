// Backups and restore.
import {executar} from '../invocar';
import {type Cmd, type DataHora, type SemArgs, declarar} from './definicao';

/** One archive in the backups folder. */
export interface BackupArquivo {
  nome: string;
  caminho: string;
  /** Bytes. */
  tamanho: number;
  criado_em: DataHora;
}

export interface BackupInfo {
  pasta: string;
  pasta_extra: string | null;
  ultimo: DataHora | null;
  ultimo_erro: string | null;
  arquivos: BackupArquivo[];
}

export interface ComandosBackup {
  backup_info: Cmd<SemArgs, BackupInfo>;
  backup_fazer: Cmd<SemArgs, BackupArquivo>;
  /** Null clears the extra folder. */
  backup_pasta_extra: Cmd<{pasta: string | null}, null>;
  backup_restaurar: Cmd<{arquivo: string}, null>;
}

export const chavesBackup = declarar<ComandosBackup>()({
  backup_info: [],
  backup_fazer: [],
  backup_pasta_extra: ['pasta'],
  backup_restaurar: ['arquivo'],
});

export const cmdBackup = {
  backupInfo: () => executar('backup_info'),
  backupFazer: () => executar('backup_fazer'),
  backupPastaExtra: (pasta: string | null) => executar('backup_pasta_extra', {pasta}),
  backupRestaurar: (arquivo: string) => executar('backup_restaurar', {arquivo}),
};
