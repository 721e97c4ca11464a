import {exigir, expect, fotografar, pular, test} from './apoio/ambiente';
import {ModeloEntrada} from './modelos/ModeloEntrada';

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
  await login.preencher({Usuário: 'bia', Senha: 'senha123'});
  await login.botao('Entrar').click();
  await expect.poll(() => login.erro.count()).toBe(1);
  const depois = await login.entrar('admin', 'admin123');
  await depois.ir('Backup');
  await expect.poll(() => tabela.getByRole('row').count()).toBe(3);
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
