import {ModeloIniciado} from './modelos/ModeloIniciado';
import {expect, fotografar, test} from './apoio/ambiente';

test('a fresh computer: the frame loads and shows that no mode was chosen', async ({
  ponte,
  pagina,
}) => {
  const tela = await ModeloIniciado.abrir(pagina, ponte.url);
  await expect.poll(() => tela.modo.textContent()).toBe('Ainda não escolhido');
  expect(await tela.item('Dados da empresa').textContent()).toContain('A cadastrar');
  expect(await tela.item('Administrador').textContent()).toContain('A criar');
  // Fonts are the page's own: nothing comes from the computer or outside.
  expect(await pagina.evaluate(() => document.fonts.check('14px Inter'))).toBe(true);
  await fotografar(pagina, 'iniciado-novo');
});

test('after the first-run steps the frame shows the mode from sistema_estado', async ({
  ponte,
  pagina,
}) => {
  await ponte.primeiroUso();
  const {empresa_ok} = await ponte.chamar<{empresa_ok: boolean}>('sistema_estado');
  const tela = await ModeloIniciado.abrir(pagina, ponte.url);
  await expect.poll(() => tela.modo.textContent()).toBe('Este computador');
  expect(await tela.item('Dados da empresa').textContent()).toContain(
    empresa_ok ? 'Cadastrados' : 'A cadastrar',
  );
  expect(await tela.item('Administrador').textContent()).toContain('Criado');
  await fotografar(pagina, 'iniciado');
});

test('a failing start shows the reason instead of the state', async ({ponte, pagina}) => {
  await pagina.route(`${ponte.url}/ponte/chamar`, (r) =>
    r.fulfill({json: {erro: 'database is locked'}}),
  );
  const tela = await ModeloIniciado.abrir(pagina, ponte.url);
  await expect
    .poll(() => tela.erro.textContent())
    .toBe('Não foi possível abrir o programa: database is locked');
  await fotografar(pagina, 'iniciado-erro');
});

test('the dark mode of a stored look', async ({ponte, pagina}) => {
  await pagina.addInitScript(() =>
    localStorage.setItem('zantu-aparencia', JSON.stringify({tema: 'roxo', modo: 'escuro'})),
  );
  await ModeloIniciado.abrir(pagina, ponte.url);
  const raiz = await pagina.evaluate(() => ({...document.documentElement.dataset}));
  expect(raiz).toEqual({tema: 'roxo', modo: 'escuro'});
  await fotografar(pagina, 'iniciado-escuro');
});
