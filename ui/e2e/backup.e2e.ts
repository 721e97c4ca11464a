import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import type {Page} from 'playwright-core';

import {type Ponte, exigir, expect, fotografar, pular, test} from './apoio/ambiente';
import {fingirTerminal} from './apoio/terminal';
import {ModeloEntrada} from './modelos/ModeloEntrada';

interface Contexto {
  ponte: Ponte;
  pagina: Page;
  task: {name: string};
  skip: () => void;
}

/** A date-time of the core as the page writes it: day/month/year hours:minutes. */
const dataHora = (t: string) =>
  `${t.slice(8, 10)}/${t.slice(5, 7)}/${t.slice(0, 4)} ${t.slice(11, 16)}`;

/** The administrator logged in on a stand-alone computer (a terminal when `rede_local` says so). */
async function entrarComoAdmin({ponte, pagina, task, skip}: Contexto) {
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo')))
    pular({task, skip}, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  return (await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')).entrar('admin', 'admin123');
}

test('backup: make one, see it listed, restore it after the confirmation and land on the login', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  // backup_fazer comes with these; asking for it would make a backup.
  await exigir({task, skip}, ponte, 'backup_info', 'backup_restaurar');
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo')))
    pular({task, skip}, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  await principal.ir('Backup');
  await principal.texto('Nenhum backup ainda. Clique em "Fazer backup agora".').waitFor();
  expect(await pagina.getByText('nenhum ainda', {exact: true}).count()).toBe(1);
  await fotografar(pagina, 'backup-vazio');

  const enviados: string[] = [];
  pagina.on('request', (r) => {
    if (r.url().endsWith('/ponte/chamar')) enviados.push(JSON.parse(r.postData() ?? '{}').cmd);
  });
  const fazer = principal.botao('Fazer backup agora');
  await fazer.click();
  await expect
    .poll(() => principal.ok.textContent())
    .toMatch(/^Backup feito: zevuruz-backup-\d{4}-\d{2}-\d{2}-\d{6}\.zip \(\d+ KB\)\.$/);
  const nome = (await principal.ok.textContent())!.split(' ')[2];
  expect(enviados.filter((c) => c === 'backup_fazer')).toHaveLength(1);
  const tabela = pagina.getByRole('table', {name: 'Backups'});
  await tabela.waitFor();
  expect(await tabela.getByRole('row').count()).toBe(2);
  await fotografar(pagina, 'backup');

  // What is restored is the state of that backup: a user created afterwards is gone.
  await ponte.criarUsuario('Bia Balcão', 'bia', 'atendente');
  await tabela.getByRole('button', {name: 'Restaurar'}).click();
  const dialogo = principal.dialogo('Restaurar backup');
  await dialogo
    .texto(
      'Depois da restauração o programa volta para a tela de entrada. Entre com um usuário do backup.',
    )
    .waitFor();
  await fotografar(pagina, 'backup-restaurar');
  // Archives are named by the second: the safety backup of the restore must not take this one's name.
  await pagina.waitForTimeout(1100);
  await dialogo.botao('Restaurar').click();
  const login = new ModeloEntrada(pagina);
  await login.titulo('Entrar').waitFor();
  // The login says whose data the program now has: the backup restored, by its date.
  const [feito] = (await ponte.chamar('backup_info')).arquivos.filter((a) => a.nome === nome);
  expect(await login.ok.textContent()).toBe(
    `Backup restaurado: os dados são os do backup de ${dataHora(feito.criado_em)}.`,
  );
  await fotografar(pagina, 'backup-restaurado-login');
  // The cursor waits in "Usuário".
  await pagina.keyboard.type('bia');
  expect(await login.campo('Usuário').inputValue()).toBe('bia');
  await login.preencher({Senha: 'senha123'});
  await login.botao('Entrar').click();
  await expect.poll(() => login.erro.count()).toBe(1);
  const depois = await login.entrar('admin', 'admin123');
  await depois.ir('Backup');
  await expect.poll(() => tabela.getByRole('row').count()).toBe(3);
  // Said once: the next start of the page says nothing of it.
  await pagina.reload();
  await login.titulo('Entrar').waitFor();
  expect(await login.ok.count()).toBe(0);
});

test('a failing backup_info leaves only its error text', async ({ponte, pagina, task, skip}) => {
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo')))
    pular({task, skip}, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  await pagina.route(`${ponte.url}/ponte/chamar`, async (r) => {
    const {cmd} = JSON.parse(r.request().postData() ?? '{}');
    if (cmd === 'backup_info') return r.fulfill({json: {erro: 'disk I/O error'}});
    return r.fallback();
  });
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  await principal.ir('Backup');
  await expect.poll(() => principal.erro.textContent()).toBe('disk I/O error');
  expect(await principal.botao('Fazer backup agora').count()).toBe(0);
});

test('"Restaurar de um arquivo..." opens at the backups folder, or at the extra folder the shop has', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await exigir({task, skip}, ponte, 'backup_info', 'backup_pasta_extra');
  const pedidos: {defaultPath?: string}[] = [];
  let escolhido: string | null = null;
  await pagina.route(`${ponte.url}/ponte/plugin_dialogo_abrir`, (r) => {
    pedidos.push(JSON.parse(r.request().postData() ?? '{}').options);
    return r.fulfill({json: {ok: escolhido}});
  });
  const principal = await entrarComoAdmin({ponte, pagina, task, skip});
  await principal.ir('Backup');
  const restaurar = principal.botao('Restaurar de um arquivo...');
  await restaurar.click();
  const {pasta} = await ponte.chamar('backup_info');
  await expect.poll(() => pedidos.map((p) => p.defaultPath)).toEqual([pasta]);
  // Canceled: nothing changes, nothing is said.
  expect(await principal.erro.count()).toBe(0);
  expect(await principal.dialogo('Restaurar backup').raiz.count()).toBe(0);

  const extra = mkdtempSync(join(tmpdir(), 'zantu-extra-'));
  try {
    await ponte.chamar('backup_pasta_extra', {pasta: extra});
    await principal.ir('Início');
    await principal.ir('Backup');
    await principal.texto(extra).waitFor();
    escolhido = join(extra, 'zevuruz-backup-2024-05-02-140309.zip');
    await restaurar.click();
    await expect.poll(() => pedidos.map((p) => p.defaultPath)).toEqual([pasta, extra]);
    const dialogo = principal.dialogo('Restaurar backup');
    await dialogo.texto(escolhido).waitFor();
  } finally {
    rmSync(extra, {recursive: true, force: true});
  }
});

test('on a terminal the backup screen offers only what a terminal can do, and says where backups are made', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await fingirTerminal(pagina, ponte);
  // The server's backups, a recent one and no extra folder at first.
  let extra: string | null = null;
  const agora = new Date().toLocaleString('sv-SE');
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) => {
    const {cmd} = JSON.parse(r.request().postData() ?? '{}');
    if (cmd !== 'backup_info') return r.fallback();
    const info = {
      pasta: '/home/loja/.local/share/com.brisquel.os/backups',
      pasta_extra: extra,
      ultimo: agora,
      ultimo_erro: null,
      arquivos: [
        {
          nome: 'zevuruz-backup-2024-05-02-140309.zip',
          caminho:
            '/home/loja/.local/share/com.brisquel.os/backups/zevuruz-backup-2024-05-02-140309.zip',
          tamanho: 1_500_000,
          criado_em: agora,
        },
      ],
    };
    return r.fulfill({json: {ok: info}});
  });
  const principal = await entrarComoAdmin({ponte, pagina, task, skip});
  await principal.menu.waitFor();
  // No reminder of the extra copy: only the server's computer can choose its folder.
  await principal.ir('Backup');
  await principal.titulo('Backup').waitFor();
  await principal.ir('Início');
  expect(await principal.aviso.count()).toBe(0);
  await principal.ir('Backup');
  await pagina
    .getByText(/^Este computador é um terminal: os backups são feitos no computador servidor/)
    .waitFor();
  for (const nome of ['Restaurar de um arquivo...', 'Escolher pasta...', 'Abrir', 'Restaurar']) {
    expect(await principal.botao(nome).count(), nome).toBe(0);
  }
  expect(await principal.botao('Fazer backup agora').count()).toBe(1);
  expect(await principal.texto('Nenhuma cópia extra configurada.').count()).toBe(0);
  await fotografar(pagina, 'backup-terminal');
  await pagina.setViewportSize({width: 1000, height: 660});
  await fotografar(pagina, 'backup-terminal-1000');

  extra = '/media/loja/PENDRIVE';
  await principal.ir('Início');
  await principal.ir('Backup');
  await principal.texto('/media/loja/PENDRIVE').waitFor();
  expect(await principal.botao('Trocar').count()).toBe(0);
  expect(await principal.botao('Remover').count()).toBe(0);
});
