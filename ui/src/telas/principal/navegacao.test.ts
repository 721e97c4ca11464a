import {describe, expect, it} from 'vitest';

import type {BackupInfo} from '../../ponte';
import {
  avisoBackup,
  avisoMostrado,
  avisoVersao,
  entradasVisiveis,
  telaDesenhada,
} from './navegacao';

/** The sidebar as it reads: a heading as #name, then the entries' ids, blank-separated. */
function menu(perfil: string): string {
  return entradasVisiveis(perfil)
    .flatMap((e) => (e.grupo ? [`#${e.grupo}`, e.id] : [e.id]))
    .join(' ');
}

describe('sidebar by profile', () => {
  it.each([
    [
      'administrador',
      'inicio #Atendimento os pdv clientes equipamentos #Estoque catalogo estoque compras ' +
        'fornecedores #Gestão financeiro comissoes relatorios #Configurações empresa config_os ' +
        'textos backup rede usuarios sobre',
    ],
    [
      'atendente',
      'inicio #Atendimento os pdv clientes equipamentos #Estoque catalogo estoque compras ' +
        'fornecedores #Gestão financeiro sobre',
    ],
    // Comissões falls under Estoque, Sobre right after it: their headings' entries are hidden.
    [
      'tecnico',
      'inicio #Atendimento os clientes equipamentos #Estoque catalogo estoque comissoes sobre',
    ],
    ['gerente', 'inicio #Atendimento os clientes equipamentos #Estoque catalogo estoque sobre'],
  ])('%s', (perfil, esperado) => {
    expect(menu(perfil)).toBe(esperado);
  });

  it.each([
    ['backup', 'administrador', 'backup'],
    ['backup', 'atendente', 'inicio'],
    ['relatorios', 'tecnico', 'inicio'],
    ['comissoes', 'tecnico', 'comissoes'],
    ['nao_existe', 'administrador', 'inicio'],
  ])('asking for %s as %s draws %s', (pedida, perfil, tela) => {
    expect(telaDesenhada(pedida, perfil)).toBe(tela);
  });
});

describe('backup reminder', () => {
  const agora = new Date(2024, 4, 10, 12, 0, 0).getTime();
  const info = (v: Partial<BackupInfo>): BackupInfo => ({
    pasta: '/dados/backups',
    pasta_extra: '/media/pendrive',
    ultimo: null,
    ultimo_erro: null,
    arquivos: [],
    ...v,
  });
  const EXTRA =
    'Configure uma cópia extra dos backups (pendrive ou nuvem) para não perder tudo se o computador quebrar.';

  it.each([
    [
      'the error wins',
      {ultimo_erro: 'disco cheio', ultimo: '2024-05-01 12:00:00', pasta_extra: null},
      'O último backup teve um problema: disco cheio',
    ],
    ['3.5 days old', {ultimo: '2024-05-07 00:00:00'}, 'Último backup há 3 dias.'],
    ['exactly 3 days old, with an extra folder', {ultimo: '2024-05-07 12:00:00'}, ''],
    [
      'exactly 3 days old, no extra folder',
      {ultimo: '2024-05-07 12:00:00', pasta_extra: null},
      EXTRA,
    ],
    ['10 days old', {ultimo: '2024-04-30 11:00:00'}, 'Último backup há 10 dias.'],
    ['recent, empty extra folder', {ultimo: '2024-05-10 08:00:00', pasta_extra: ''}, EXTRA],
    ['no backup yet, an extra folder set', {}, ''],
    ['a terminal, the server without an extra folder', {pasta_extra: null}, '', true],
    [
      'a terminal, the server’s backup failed',
      {ultimo_erro: 'disco cheio', pasta_extra: null},
      'O último backup teve um problema: disco cheio',
      true,
    ],
    ['a terminal, 10 days old', {ultimo: '2024-04-30 11:00:00'}, 'Último backup há 10 dias.', true],
  ])('%s', (_, v, texto, terminal = false) => {
    expect(avisoBackup(info(v), agora, terminal)).toBe(texto);
  });
});

describe('version warning', () => {
  it.each([
    ['1.0.0', ''],
    [
      '1.0.1',
      'Este terminal está na versão 1.0.0 e o servidor na 1.0.1: até os dois ficarem na mesma versão, este terminal só consulta. Atualize o Zantu OS deste computador para a versão 1.0.1.',
    ],
    [
      '0.9.9',
      'Este terminal está na versão 1.0.0 e o servidor na 0.9.9: até os dois ficarem na mesma versão, este terminal só consulta. Atualize o Zantu OS do computador servidor para a versão 1.0.0.',
    ],
    [
      '',
      'Este terminal está na versão 1.0.0 e o servidor na desconhecida: até os dois ficarem na mesma versão, este terminal só consulta. Atualize o Zantu OS do computador servidor para a versão 1.0.0.',
    ],
  ])('server %s', (versao, texto) => expect(avisoVersao(versao)).toBe(texto));
});

describe('banner shown', () => {
  const backup = {texto: 'Último backup há 5 dias.', ordem: 1};
  const versao = {texto: 'Este terminal está na versão 1.0.0 e o servidor na 1.0.1.', ordem: 2};
  it.each([
    ['no answer yet', [undefined, undefined], 0, ''],
    ['the only text', [backup, undefined], 0, backup.texto],
    ['the answer that came last wins', [backup, versao], 0, versao.texto],
    ['whatever the order of the list', [versao, backup], 0, versao.texto],
    ['an answer with no text hides nothing', [backup, {texto: '', ordem: 2}], 0, backup.texto],
    ['closed after both came', [backup, versao], 2, ''],
    ['closed before the second came: the second shows', [backup, versao], 1, versao.texto],
  ])('%s', (_, avisos, fechado, texto) => {
    expect(avisoMostrado(avisos, fechado).texto).toBe(texto);
  });
});
