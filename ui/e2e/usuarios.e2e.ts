import {expect, fotografar, pular, test} from './apoio/ambiente';
import {LOJA} from './apoio/lojaCheia';
import {LONGOS, entrarComNomesLongos, medirNomes} from './apoio/nomesLongos';
import {ModeloEntrada} from './modelos/ModeloEntrada';

test('users: create, edit without a password, deactivate, and the last administrator kept', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo')))
    pular({task, skip}, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
  const principal = await (
    await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar')
  ).entrar('admin', 'admin123');
  await principal.ir('Usuários');
  const tabela = pagina.getByRole('table', {name: 'Usuários'});
  await tabela.waitFor();
  const linha = (nome: string) => tabela.getByRole('row').filter({hasText: nome});
  expect(await linha('Ana Admin').textContent()).toContain('Ana Admin (você)');

  await principal.botao('+ Novo usuário').click();
  let dialogo = principal.dialogo('Novo usuário');
  // A list's label reads with its chosen option.
  const perfil = dialogo.raiz.getByLabel(/^Perfil/);
  expect(await perfil.inputValue()).toBe('atendente');
  expect(await pagina.getByRole('checkbox', {name: /^Ativo/}).count()).toBe(0);
  await dialogo.preencher({Nome: 'Téo Técnico', 'Usuário (para entrar)': 'teo'});
  await perfil.selectOption({label: 'Técnico'});
  await dialogo.campo('Comissão padrão (%)').fill('12.5');
  await dialogo.botao('Salvar').click();
  await expect
    .poll(() => dialogo.erro.textContent())
    .toBe('A senha precisa ter pelo menos 4 caracteres.');
  await dialogo.preencher({Senha: 'teo12345', 'Repita a senha': 'teo1234'});
  await dialogo.botao('Salvar').click();
  await expect.poll(() => dialogo.erro.textContent()).toBe('As senhas não conferem.');
  await dialogo.campo('Repita a senha').fill('teo12345');
  await fotografar(pagina, 'usuarios-novo');
  await dialogo.botao('Salvar').click();
  await linha('Téo Técnico').waitFor();
  expect(await linha('Téo Técnico').allInnerTexts()).toEqual([
    expect.stringMatching(/Téo Técnico\s+teo\s+Técnico\s+12,5%\s+Ativo\s+Editar/),
  ]);

  // Editing without typing a password keeps the stored one.
  await linha('Téo Técnico').click();
  dialogo = principal.dialogo('Editar usuário');
  expect(await dialogo.campo('Nova senha (deixe vazio para manter)').inputValue()).toBe('');
  await dialogo.campo('Nome').fill('Téo Silva');
  await dialogo.botao('Salvar').click();
  await linha('Téo Silva').waitFor();
  const teo = await ponte.chamar('auth_entrar', {login: 'teo', senha: 'teo12345'});
  expect(teo).toMatchObject({nome: 'Téo Silva', perfil: 'tecnico'});
  await ponte.chamar('auth_entrar', {login: 'admin', senha: 'admin123'});

  await linha('Téo Silva').getByRole('button', {name: 'Editar'}).click();
  await pagina.getByRole('checkbox', {name: /^Ativo/}).uncheck();
  await principal.dialogo('Editar usuário').botao('Salvar').click();
  await expect.poll(() => linha('Téo Silva').textContent()).toContain('Desativado');

  await linha('Ana Admin').click();
  dialogo = principal.dialogo('Editar usuário');
  await pagina.getByRole('checkbox', {name: /^Ativo/}).uncheck();
  await dialogo.botao('Salvar').click();
  await expect
    .poll(() => dialogo.erro.textContent())
    .toBe('É preciso manter pelo menos um administrador ativo.');
  await fotografar(pagina, 'usuarios-ultimo-admin');
  await dialogo.botao('Cancelar').click();
  expect(await linha('Ana Admin').textContent()).toContain('Ativo');

  // Renamed, the user logged in is named so in the sidebar at once.
  const rodape = pagina.locator('.lateral-rodape');
  expect(await rodape.innerText()).toContain('Ana Admin · Administrador');
  await linha('Ana Admin').click();
  dialogo = principal.dialogo('Editar usuário');
  await dialogo.campo('Nome').fill('Ana Maria Admin');
  await dialogo.botao('Salvar').click();
  await linha('Ana Maria Admin').waitFor();
  await expect.poll(() => rodape.innerText()).toContain('Ana Maria Admin · Administrador');
  await pagina.getByText('Perfis', {exact: true}).waitFor();
  await fotografar(pagina, 'usuarios');

  await principal.ir('Sobre');
  await pagina.getByText('Versão 1.0.0 · Ordens de serviço para assistências técnicas').waitFor();
  await pagina.getByText(/seus dados ficam no seu computador\.$/).waitFor();
  await fotografar(pagina, 'sobre');
});

test('the users list shows long names whole, the own one with "(você)", at both sizes and at scale 1.25', async ({
  ponte,
  pagina,
}) => {
  const principal = await entrarComNomesLongos(ponte, pagina, 'maria', 'senha123');
  const nomes = [...LONGOS.usuarios, LOJA.tecnico, LOJA.tecnica];
  const falhas = await medirNomes(
    pagina,
    'usuarios',
    'Usuários',
    [1],
    nomes,
    () => principal.ir('Usuários'),
    undefined,
    true,
  );
  expect(falhas).toEqual([]);
  const minha = pagina.getByRole('row').filter({hasText: LONGOS.usuarios[0]});
  expect(await minha.locator('td').first().innerText()).toMatch(/\(você\)$/);
});
