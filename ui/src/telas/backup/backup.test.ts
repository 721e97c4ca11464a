import {describe, expect, it} from 'vitest';

import type {BackupInfo} from '../../ponte';
import {pastaDosBackups} from './escolherBackup';
import {textoRestauracao} from './restauracao';

describe('where "Restaurar de um arquivo..." opens', () => {
  const info = (v: Partial<BackupInfo>): BackupInfo => ({
    pasta: '/dados/backups',
    pasta_extra: null,
    ultimo: '2024-05-10 08:00:00',
    ultimo_erro: null,
    arquivos: [],
    ...v,
  });
  const FALHOU_EXTRA =
    'Backup feito no computador, mas não foi possível copiar para a pasta extra (/media/pendrive): No such file or directory';

  it.each([
    ['no extra folder: the backups folder', {}, '/dados/backups'],
    ['an empty extra folder counts as none', {pasta_extra: ''}, '/dados/backups'],
    [
      'the extra folder, reached by the last backup',
      {pasta_extra: '/media/pendrive'},
      '/media/pendrive',
    ],
    [
      'the extra folder, while another failure is told',
      {pasta_extra: '/media/pendrive', ultimo_erro: 'disco cheio'},
      '/media/pendrive',
    ],
    [
      'the extra folder the last backup could not reach: the backups folder',
      {pasta_extra: '/media/pendrive', ultimo_erro: FALHOU_EXTRA},
      '/dados/backups',
    ],
  ])('%s', (_, v, pasta) => expect(pastaDosBackups(info(v))).toBe(pasta));
});

describe('the note after a restore', () => {
  it.each([
    [
      '/dados/backups/zevuruz-backup-2024-05-02-140309.zip',
      'Backup restaurado: os dados são os do backup de 02/05/2024 14:03.',
    ],
    [
      'C:\\Backups\\zevuruz-backup-2023-12-31-235959.zip',
      'Backup restaurado: os dados são os do backup de 31/12/2023 23:59.',
    ],
    // A file renamed by hand: no date to tell.
    ['/media/pendrive/copia da loja.zip', 'Backup restaurado.'],
    ['/x/zevuruz-backup-2024-05.zip', 'Backup restaurado.'],
  ])('%s', (arquivo, texto) => expect(textoRestauracao(arquivo)).toBe(texto));
});
