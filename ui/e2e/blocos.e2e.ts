import type {Locator} from 'playwright-core';

import {ModeloVitrine} from './modelos/ModeloVitrine';
import {expect, fotografar, test} from './apoio/ambiente';

test('Modal: Escape closes only the topmost; ×, backdrop and Escape close', async ({
  ponte,
  pagina,
}) => {
  const v = await ModeloVitrine.abrir(pagina, ponte.url);
  await v.botao('Abrir diálogo').click();
  await v.botao('Abrir outro').click();
  await v.dialogo('Segundo diálogo').waitFor();
  expect(await pagina.getByRole('dialog').count()).toBe(2);
  await fotografar(pagina, 'blocos-dois-dialogos');

  await pagina.keyboard.press('Escape');
  await expect.poll(() => v.saida('fechados').textContent()).toBe('segundo');
  expect(await v.dialogo('Primeiro diálogo').isVisible()).toBe(true);

  // A press on the card is not one on the backdrop.
  await v.dialogo('Primeiro diálogo').getByText('Conteúdo do primeiro.').click();
  expect(await v.dialogo('Primeiro diálogo').isVisible()).toBe(true);
  await pagina.mouse.click(10, 10);
  await expect.poll(() => v.saida('fechados').textContent()).toBe('segundo,primeiro');

  await v.botao('Abrir diálogo').click();
  await v.dialogo('Primeiro diálogo').getByTitle('Fechar').click();
  await expect.poll(() => v.saida('fechados').textContent()).toBe('segundo,primeiro,primeiro');
  await v.botao('Abrir diálogo').click();
  await v.dialogo('Primeiro diálogo').waitFor();
  await pagina.keyboard.press('Escape');
  await expect.poll(() => pagina.getByRole('dialog').count()).toBe(0);
});

test('Confirmacao: disabled while running, failure stays open with its text, success closes', async ({
  ponte,
  pagina,
}) => {
  const v = await ModeloVitrine.abrir(pagina, ponte.url);
  await v.botao('Excluir cliente').click();
  const dialogo = v.dialogo('Excluir cliente');
  const excluir = dialogo.getByRole('button', {name: 'Excluir', exact: true});
  await excluir.click();
  expect(await excluir.isDisabled()).toBe(true);
  await expect
    .poll(() => dialogo.getByRole('alert').textContent())
    .toBe('Cliente tem ordens de serviço.');
  expect(await excluir.isEnabled()).toBe(true);
  await fotografar(pagina, 'blocos-confirmacao-erro');

  await dialogo.getByRole('button', {name: 'Voltar'}).click();
  await expect.poll(() => pagina.getByRole('dialog').count()).toBe(0);

  await pagina.getByLabel('Falhar ao confirmar').uncheck();
  await v.botao('Excluir cliente').click();
  await excluir.click();
  await expect.poll(() => pagina.getByRole('dialog').count()).toBe(0);
  expect(await v.saida('confirmados').textContent()).toBe('1');
});

test('DialogoFormulario: Enter sends, the refusal above the fields, one footer order', async ({
  ponte,
  pagina,
}) => {
  const v = await ModeloVitrine.abrir(pagina, ponte.url);
  await v.botao('Abrir formulário').click();
  const d = v.dialogo('Lançar suprimento');
  const campo = d.getByLabel('Descrição', {exact: true});
  const lancar = d.getByRole('button', {name: 'Lançar', exact: true});

  await campo.press('Enter');
  const erro = d.getByRole('alert');
  await expect.poll(() => erro.textContent()).toBe('Informe a descrição.');
  expect((await erro.boundingBox())!.y).toBeLessThan((await campo.boundingBox())!.y);

  // Excluir and the note at the left; the other actions, the closing and the primary button
  // together at the right, in that order.
  const caixa = async (l: Locator) => (await l.boundingBox())!;
  const [excluir, nota, outra, fechar, primario, rodape] = await Promise.all(
    [
      d.getByRole('button', {name: 'Excluir', exact: true}),
      d.getByText('Nota do rodapé.'),
      d.getByRole('button', {name: 'Outra ação', exact: true}),
      d.getByRole('button', {name: 'Cancelar', exact: true}),
      lancar,
      d.locator('.modal-rodape'),
    ].map(caixa),
  );
  const fim = (b: {x: number; width: number}) => b.x + b.width;
  expect(new Set([excluir, outra, fechar, primario].map((b) => b.y)).size).toBe(1);
  expect(excluir.x - rodape.x).toBeLessThan(24);
  expect(nota.x).toBeGreaterThan(fim(excluir));
  expect(outra.x - fim(nota)).toBeGreaterThan(60);
  expect(fechar.x - fim(outra)).toBeLessThan(12);
  expect(primario.x - fim(fechar)).toBeLessThan(12);
  expect(fim(rodape) - fim(primario)).toBeLessThan(24);
  await fotografar(pagina, 'blocos-formulario');

  // While the form cannot be sent, Enter sends nothing either.
  await d.getByLabel('Pronto para lançar').uncheck();
  await campo.fill('Troco inicial');
  await campo.press('Enter');
  expect(await lancar.isDisabled()).toBe(true);
  await pagina.waitForTimeout(200);
  expect(await v.saida('lancados').textContent()).toBe('');
  await d.getByLabel('Pronto para lançar').check();
  await campo.press('Enter');
  await expect.poll(() => pagina.getByRole('dialog').count()).toBe(0);
  expect(await v.saida('lancados').textContent()).toBe('Troco inicial');
});

test('CampoDinheiro: focus selects, digits enter from the right, twelve at most', async ({
  ponte,
  pagina,
}) => {
  const v = await ModeloVitrine.abrir(pagina, ponte.url);
  const campo = v.campo('Valor');
  const valor = () => v.saida('valor-dinheiro').textContent();

  await campo.click();
  await campo.pressSequentially('5');
  expect([await campo.inputValue(), await valor()]).toEqual(['0,05', '5']);
  await campo.pressSequentially('0');
  expect([await campo.inputValue(), await valor()]).toEqual(['0,50', '50']);
  await campo.pressSequentially('x');
  expect([await campo.inputValue(), await valor()]).toEqual(['0,50', '50']);
  await campo.pressSequentially('1234');
  expect(await campo.inputValue()).toBe('5.012,34');
  await campo.press('Backspace');
  expect([await campo.inputValue(), await valor()]).toEqual(['501,23', '50123']);

  // Leaving and coming back selects the whole text, so typing replaces it.
  await v.campo('Quantidade').click();
  await campo.click();
  expect(await campo.evaluate((e: HTMLInputElement) => [e.selectionStart, e.selectionEnd])).toEqual(
    [0, 6],
  );
  await campo.fill('R$ 12,34');
  expect([await campo.inputValue(), await valor()]).toEqual(['12,34', '1234']);

  await campo.fill('9999999999999');
  expect([await campo.inputValue(), await valor()]).toEqual(['9.999.999.999,99', '999999999999']);
  await campo.pressSequentially('7');
  expect(await valor()).toBe('999999999999');

  expect(await pagina.getByLabel('Desligado').isDisabled()).toBe(true);
  expect(await pagina.getByLabel('Desligado').inputValue()).toBe('19,90');
});

test('CampoInteiro: focus selects, fraction cut, the limit guides only the arrows', async ({
  ponte,
  pagina,
}) => {
  const v = await ModeloVitrine.abrir(pagina, ponte.url);
  const qtd = v.campo('Quantidade');
  // Focus selects the 3 shown, so the 7 typed replaces it.
  await qtd.click();
  await qtd.pressSequentially('7');
  expect(await v.saida('valor-inteiro').textContent()).toBe('7');
  await qtd.fill('2.9');
  expect(await v.saida('valor-inteiro').textContent()).toBe('2');
  await qtd.fill('-4');
  expect(await v.saida('valor-inteiro').textContent()).toBe('-4');
  await qtd.fill('');
  expect(await v.saida('valor-inteiro').textContent()).toBe('0');
  expect(await qtd.getAttribute('min')).toBe('1');

  const ajuste = v.campo('Ajuste');
  expect(await ajuste.getAttribute('min')).toBeNull();
  await ajuste.fill('-12');
  expect(await v.saida('valor-negativo').textContent()).toBe('-12');
  await ajuste.press('ArrowDown');
  expect(await v.saida('valor-negativo').textContent()).toBe('-13');
});

test('CampoBusca: reports 300 ms after the last key, at once on Enter, never submits', async ({
  ponte,
  pagina,
}) => {
  const v = await ModeloVitrine.abrir(pagina, ponte.url);
  // The page's clock moves only when the test moves it.
  await pagina.clock.install({time: new Date('2024-06-10T09:00:00-03:00')});
  await pagina.clock.pauseAt(new Date('2024-06-10T09:00:01-03:00'));
  const relatos = () => v.saida('relatos').textContent();
  expect(await v.busca.getAttribute('placeholder')).toBe('Buscar...');

  await v.busca.pressSequentially('tel');
  await pagina.clock.runFor(250);
  await v.busca.pressSequentially('a');
  await pagina.clock.runFor(250);
  expect(await relatos()).toBe('');
  await pagina.clock.runFor(60);
  await expect.poll(relatos).toBe('mudar:tela');

  // Typed back to the value the screen holds: nothing to report.
  await v.busca.press('Backspace');
  await v.busca.pressSequentially('a');
  await pagina.clock.runFor(400);
  expect(await relatos()).toBe('mudar:tela');

  await v.busca.pressSequentially(' quebrada');
  await v.busca.press('Enter');
  await expect.poll(relatos).toBe('mudar:tela|mudar:tela quebrada|enter:tela quebrada');
  await pagina.clock.runFor(400);
  expect(await relatos()).toBe('mudar:tela|mudar:tela quebrada|enter:tela quebrada');
  expect(await v.saida('envios').textContent()).toBe('0');

  // It follows the value when the screen changes it.
  await v.botao('Limpar busca').click();
  await pagina.clock.runFor(200);
  await expect.poll(() => v.busca.inputValue()).toBe('');
  expect(await v.busca.evaluate((e) => e.getBoundingClientRect().width)).toBeGreaterThanOrEqual(
    320,
  );
});

test('Campo and CaixaErro draw their parts; invalid turns the hint red', async ({
  ponte,
  pagina,
}) => {
  await ModeloVitrine.abrir(pagina, ponte.url);
  expect(await pagina.getByRole('alert').first().textContent()).toBe('Exemplo de caixa de erro.');
  const dica = pagina.getByText('Informe o ajuste.');
  const cor = await dica.evaluate((e) => getComputedStyle(e).color);
  expect(cor).toBe('rgb(220, 38, 38)');
  expect(await pagina.getByText('Em reais').evaluate((e) => getComputedStyle(e).color)).not.toBe(
    cor,
  );
  await fotografar(pagina, 'blocos');
});

test('the runner disables its button while it runs; the loader keeps only the latest answer', async ({
  ponte,
  pagina,
}) => {
  const v = await ModeloVitrine.abrir(pagina, ponte.url);
  const pagar = v.botao('Pagar');
  await pagar.click();
  expect(await pagar.isDisabled()).toBe(true);
  await pagar.click({force: true}).catch(() => undefined);
  await expect.poll(() => pagar.isEnabled()).toBe(true);
  expect(await v.saida('pagamentos').textContent()).toBe('1');
  await v.botao('Pagar com falha').click();
  await expect
    .poll(() => pagina.getByRole('alert').nth(1).textContent())
    .toBe('Forma de pagamento inativa.');

  await expect.poll(() => v.saida('carga').textContent()).toBe('resposta de 0 ms');
  await v.botao('Buscar devagar').click();
  await v.botao('Buscar depressa').click();
  await expect.poll(() => v.saida('carga').textContent()).toBe('resposta de 50 ms');
  await pagina.waitForTimeout(800);
  expect(await v.saida('carga').textContent()).toBe('resposta de 50 ms');
  await v.botao('Buscar com falha').click();
  await expect.poll(() => v.saida('carga').textContent()).toBe('Falhou a busca.');
});
