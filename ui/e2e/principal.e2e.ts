import {type Ponte, exigir, expect, fotografar, pular, test} from './apoio/ambiente';
import {ModeloEntrada} from './modelos/ModeloEntrada';
import type {ModeloPrincipal} from './modelos/ModeloPrincipal';
import type {Page} from 'playwright-core';

const MENU_ADMINISTRADOR = [
  'Início',
  '# Atendimento',
  'Ordens de serviço',
  'Venda balcão',
  'Clientes',
  'Equipamentos',
  '# Estoque',
  'Catálogo',
  'Estoque',
  'Compras',
  'Fornecedores',
  '# Gestão',
  'Financeiro',
  'Comissões',
  'Relatórios',
  '# Configurações',
  'Minha empresa',
  'Status e garantia',
  'Textos e mensagens',
  'Backup',
  'Rede',
  'Usuários',
  'Sobre',
];
const MENU_ATENDENTE = [
  'Início',
  '# Atendimento',
  'Ordens de serviço',
  'Venda balcão',
  'Clientes',
  'Equipamentos',
  '# Estoque',
  'Catálogo',
  'Estoque',
  'Compras',
  'Fornecedores',
  '# Gestão',
  'Financeiro',
  'Sobre',
];
const MENU_TECNICO = [
  'Início',
  '# Atendimento',
  'Ordens de serviço',
  'Clientes',
  'Equipamentos',
  '# Estoque',
  'Catálogo',
  'Estoque',
  'Comissões',
  'Sobre',
];

async function preparar(ponte: Ponte, ctx: {task: {name: string}; skip: () => void}) {
  await ponte.chamar('sistema_definir_modo', {modo: 'local'});
  if (!(await ponte.gravarEmpresa('Oficina Modelo'))) pular(ctx, 'sem empresa_salvar nem sqlite3');
  await ponte.chamar('auth_criar_admin', {nome: 'Ana Admin', login: 'admin', senha: 'admin123'});
}

async function entrar(pagina: Page, ponte: Ponte, login: string, senha: string) {
  const tela = await ModeloEntrada.abrir(pagina, ponte.url, 'Entrar');
  return tela.entrar(login, senha);
}

test('the sidebar of each profile, its footer, and every entry opens its screen', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await preparar(ponte, {task, skip});
  await ponte.criarUsuario('Bia Balcão', 'bia', 'atendente');
  await ponte.criarUsuario('Téo Técnico', 'teo', 'tecnico');

  const perfis: [string, string, string, string[]][] = [
    ['admin', 'admin123', 'Ana Admin · Administrador', MENU_ADMINISTRADOR],
    ['bia', 'senha123', 'Bia Balcão · Atendente', MENU_ATENDENTE],
    ['teo', 'senha123', 'Téo Técnico · Técnico', MENU_TECNICO],
  ];
  for (const [login, senha, rodape, menu] of perfis) {
    const principal = await entrar(pagina, ponte, login, senha);
    expect(await principal.lerMenu()).toEqual(menu);
    expect(await principal.rodape.textContent()).toContain(rodape);
    expect(await principal.ativo.textContent()).toContain('Início');
    await fotografar(pagina, `principal-${login}`);
    for (const nome of menu.filter((n) => !n.startsWith('#'))) {
      await principal.ir(nome);
      expect(await principal.ativo.textContent()).toContain(nome);
      // Its title, or the error of a load this build's core cannot answer yet.
      await pagina.locator('.conteudo h1').or(principal.erro).first().waitFor();
    }
    await principal.sair();
  }
});

test('change my password: a mismatch and a wrong current password are refused, then it changes and the session goes on', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await preparar(ponte, {task, skip});
  const principal = await entrar(pagina, ponte, 'admin', 'admin123');
  await principal.rodape.getByRole('button', {name: 'Trocar senha'}).click();
  const dialogo = principal.dialogo('Trocar minha senha');
  await dialogo.preencher({
    'Senha atual': 'admin123',
    'Nova senha': 'nova1234',
    'Repita a nova senha': 'nova12345',
  });
  await dialogo.botao('Salvar').click();
  await expect.poll(() => dialogo.erro.textContent()).toBe('As senhas não conferem.');
  await dialogo.preencher({'Senha atual': 'errada', 'Repita a nova senha': 'nova1234'});
  await dialogo.botao('Salvar').click();
  await expect.poll(() => dialogo.erro.textContent()).toBe('Senha atual incorreta.');
  await dialogo.campo('Senha atual').fill('admin123');
  await dialogo.botao('Salvar').click();
  await expect.poll(() => dialogo.ok.textContent()).toBe('Senha alterada.');
  await fotografar(pagina, 'principal-senha');
  expect(await dialogo.botao('Cancelar').count()).toBe(0);
  await dialogo.botaoRodape('Fechar').click();
  await principal.ir('Usuários');
  await pagina.getByRole('table', {name: 'Usuários'}).waitFor();
  await principal.sair();
  await entrar(pagina, ponte, 'admin', 'nova1234');
});

test('the right-click menu is only offered where text is edited', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await preparar(ponte, {task, skip});
  await entrar(pagina, ponte, 'admin', 'admin123');
  const suprimido = (seletor: string) =>
    pagina.evaluate((s) => {
      const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
      document.querySelector(s)!.dispatchEvent(e);
      return e.defaultPrevented;
    }, seletor);
  expect(await suprimido('.menu-item')).toBe(true);
  expect(await suprimido('.lateral-rodape')).toBe(true);
  const principal = new ModeloEntrada(pagina);
  await principal.botao('Trocar senha').click();
  expect(await suprimido('input[type=password]')).toBe(false);
});

test('the administrator’s backup reminder: the extra copy first, hidden on the Backup screen and by ×', async ({
  ponte,
  pagina,
  task,
  skip,
}) => {
  await exigir({task, skip}, ponte, 'backup_info');
  await preparar(ponte, {task, skip});
  const principal: ModeloPrincipal = await entrar(pagina, ponte, 'admin', 'admin123');
  await expect
    .poll(() => principal.aviso.textContent())
    .toContain(
      'Configure uma cópia extra dos backups (pendrive ou nuvem) para não perder tudo se o computador quebrar.',
    );
  await fotografar(pagina, 'principal-aviso');
  await principal.aviso.getByRole('button', {name: 'Ver backup'}).click();
  await pagina.getByRole('heading', {name: 'Backup'}).waitFor();
  expect(await principal.aviso.count()).toBe(0);
  await principal.ir('Início');
  await principal.aviso.waitFor();
  await principal.aviso.getByTitle('Esconder até abrir o programa de novo').click();
  expect(await principal.aviso.count()).toBe(0);
  await principal.ir('Sobre');
  expect(await principal.aviso.count()).toBe(0);
});
