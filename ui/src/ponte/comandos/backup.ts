// Backups and restore.
import {type Enviar, executar} from '../invocar';
import {type DataHora} from './definicao';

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

/** Each command's answer; its arguments are the core's own (gerado.ts). */
export interface RespostasBackup {
  backup_info: BackupInfo;
  backup_fazer: BackupArquivo;
  /** Null clears the extra folder. */
  backup_pasta_extra: null;
  backup_restaurar: null;
}

export const cmdBackup = {
  backupInfo: () => executar('backup_info'),
};

/** The writes: sent only from a clerk's action, each with its key (through `enviar`). */
export const escritasBackup = (enviar: Enviar) => ({
  backupFazer: () => enviar('backup_fazer'),
  backupPastaExtra: (pasta: string | null) => enviar('backup_pasta_extra', {pasta}),
  backupRestaurar: (arquivo: string) => enviar('backup_restaurar', {arquivo}),
});
